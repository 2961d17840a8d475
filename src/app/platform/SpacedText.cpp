/*
 * Each setter stores a changed value, refills the document and only then emits its signal, so
 * listeners find the text already in place. Values set before a document exists are kept and
 * written once one arrives.
 */
#include "SpacedText.h"

#include <QTextBlockFormat>
#include <QTextCursor>

SpacedText::SpacedText(QObject *parent)
    : QObject(parent) {}

void SpacedText::setDocument(QQuickTextDocument *document) {
    if (m_document == document)
        return;
    m_document = document;
    fill();
    emit documentChanged();
}

void SpacedText::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    fill();
    emit textChanged();
}

void SpacedText::setLineSpacing(double lineSpacing) {
    if (m_lineSpacing == lineSpacing)
        return;
    m_lineSpacing = lineSpacing;
    fill();
    emit lineSpacingChanged();
}

void SpacedText::fill() {
    QTextDocument *document = m_document ? m_document->textDocument() : nullptr;
    // The document is part of the comparison, so a new one is filled even when text and spacing
    // stay the same.
    if (!document ||
        (document == m_filledDocument && m_text == m_filledText && m_lineSpacing == m_filledSpacing))
        return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(m_text);
    // Inserting the text replaced the selection and left none, so everything is selected again for
    // the spacing to reach every paragraph.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(spacing);
    cursor.endEditBlock();
    // Nobody edits this text; there is nothing to undo.
    document->clearUndoRedoStacks();
    m_filledDocument = document;
    m_filledText = m_text;
    m_filledSpacing = m_lineSpacing;
    ++m_fills;
}
