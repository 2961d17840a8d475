#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>

// Plain text with room between its lines, for a read-only text view whose own properties cannot space lines:
// it fills the view's text document with `text`, each line `lineSpacing` points below the one before. The
// document is filled again only when the text or the spacing changed, so a reader's place and selection
// survive everything else.
class SpacedText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    explicit SpacedText(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double lineSpacing);

    // How often the document was filled, for tests.
    int fills() const { return m_fills; }

signals:
    void documentChanged();
    void textChanged();
    void lineSpacingChanged();

private:
    void fill();

    QPointer<QQuickTextDocument> m_document;
    QString m_text;
    double m_lineSpacing = 0;
    // What the document was last filled with.
    QPointer<QTextDocument> m_filledDocument;
    QString m_filledText;
    double m_filledSpacing = -1;
    int m_fills = 0;
};
