#include "ScreenReader.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHash>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// The roles a screen reader announces as something to use.
bool usableRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

bool usable(QQuickItem *item) {
    if (item->activeFocusOnTab())
        return true;
    for (const char *type : {"QQuickAbstractButton", "QQuickComboBox", "QQuickSlider", "QQuickRangeSlider",
                             "QQuickSpinBox", "QQuickDial", "QQuickMouseArea"}) {
        if (item->inherits(type))
            return true;
    }
    if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
        !item->property("readOnly").toBool())
        return true;
    // A tap handler makes its item clickable.
    const QObjectList children = item->children();
    for (const QObject *child : children) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible && usableRole(accessible->role());
}

QString where(QQuickItem *item) {
    QStringList around;
    for (QQuickItem *outer = item->parentItem(); outer && around.size() < 3; outer = outer->parentItem()) {
        if (!outer->objectName().isEmpty())
            around.append(outer->objectName());
    }
    const QPointF at = item->mapToScene(QPointF(0, 0));
    return QStringLiteral("%1 \"%2\" at %3,%4 in %5")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
        .arg(at.x())
        .arg(at.y())
        .arg(around.join(QStringLiteral(" < ")));
}

// An item with Accessible.ignored set is left out of what a screen reader is given (its children are not).
bool ignored(const QQuickItem *item) {
    const QObjectList children = item->children();
    for (const QObject *child : children) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("ignored").toBool();
    }
    return false;
}

void walk(QQuickItem *item, QStringList &found) {
    if (!item->isVisible() || item->opacity() == 0)
        return;
    if (usable(item) && !ignored(item) && ScreenReader::name(item).trimmed().isEmpty())
        found.append(where(item));
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        walk(child, found);
}

// The action a screen reader uses on a button-like control: Toggle for a switch or a check box, Press for
// anything else that is clicked; empty for what is no such control.
QString actionFor(QQuickItem *item) {
    if (!item->inherits("QQuickAbstractButton"))
        return {};
    for (const char *toggle :
         {"QQuickCheckBox", "QQuickSwitch", "QQuickCheckDelegate", "QQuickSwitchDelegate"}) {
        if (item->inherits(toggle))
            return QAccessibleActionInterface::toggleAction();
    }
    return QAccessibleActionInterface::pressAction();
}

bool offers(QQuickItem *item, const QString &action) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    return actions && actions->actionNames().contains(action);
}

void walkActions(QQuickItem *item, QStringList &found) {
    if (!item->isVisible() || item->opacity() == 0)
        return;
    const QString action = actionFor(item);
    if (!action.isEmpty() && item->isEnabled() && !ignored(item) && !offers(item, action))
        found.append(action + QStringLiteral(": ") + where(item));
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        walkActions(child, found);
}

// A text as a screen reader speaks it: its words, whatever the line breaks and spaces between them.
QString spoken(const QString &text) {
    QString plain = text;
    plain.replace(QChar::LineSeparator, QLatin1Char(' '))
        .replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    return plain.simplified();
}

// What an accessible node reads out: its name, value, description and text.
QStringList reads(QAccessibleInterface *node) {
    QStringList texts;
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        texts.append(spoken(node->text(kind)));
    if (QAccessibleTextInterface *text = node->textInterface())
        texts.append(spoken(text->text(0, text->characterCount())));
    texts.removeAll(QString());
    return texts;
}

// Every node of the accessible tree below `node` that is not invisible, with what it reads.
void nodes(QAccessibleInterface *node, QHash<QObject *, QStringList> &found, QStringList &all,
           int depth = 0) {
    if (!node || !node->isValid() || node->state().invisible || depth > 200)
        return;
    const QStringList texts = reads(node);
    if (node->object())
        found[node->object()] += texts;
    all += texts;
    for (int at = 0; at < node->childCount(); ++at)
        nodes(node->child(at), found, all, depth + 1);
}

// The text an item shows, as plain text; empty for what is not text (or a password's dots).
QString shownText(QQuickItem *item) {
    const bool text = item->inherits("QQuickText");
    const bool edit = item->inherits("QQuickTextEdit");
    const bool input = item->inherits("QQuickTextInput");
    if (!text && !edit && !input)
        return {};
    if (input && item->property("echoMode").toInt() != 0)
        return {};
    if (edit) {
        // The document holds what is drawn, also where the text was given to it rather than to `text`.
        if (const auto *document = item->property("textDocument").value<QQuickTextDocument *>())
            return spoken(document->textDocument()->toPlainText());
    }
    const QString given = item->property("text").toString();
    // Rich and styled text is read without its markup (Text.PlainText is 0, Text.AutoText 2).
    const int format = item->property("textFormat").toInt();
    if (format != 0 && (format != 2 || Qt::mightBeRichText(given)))
        return spoken(QTextDocumentFragment::fromHtml(given).toPlainText());
    return spoken(given);
}

// Whether a part of the item lies inside the window and inside every item around it that clips.
bool onScreen(QQuickItem *item) {
    QRectF shown = item->mapRectToScene(item->boundingRect());
    shown &= QRectF(QPointF(0, 0), item->window()->size());
    for (QQuickItem *outer = item->parentItem(); outer && !shown.isEmpty(); outer = outer->parentItem()) {
        if (outer->clip())
            shown &= outer->mapRectToScene(outer->boundingRect());
    }
    return !shown.isEmpty();
}

void shownTexts(QQuickItem *item, QList<QPair<QQuickItem *, QString>> &found) {
    if (!item->isVisible() || item->opacity() == 0 || ignored(item))
        return;
    const QString text = shownText(item);
    if (!text.isEmpty() && onScreen(item))
        found.append({item, text});
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        shownTexts(child, found);
}

// The announcements recorded by the living ScreenReader::Events.
QStringList *recorded = nullptr;

bool tellsAppearance(QAccessible::Role role) {
    return role == QAccessible::Notification || role == QAccessible::AlertMessage;
}

void record(QAccessibleEvent *event) {
    if (!recorded || event->type() != QAccessible::ObjectShow)
        return;
    QAccessibleInterface *node = event->accessibleInterface();
    if (!node || !tellsAppearance(node->role()))
        return;
    // A bridge passes the event on and the screen reader then asks the node what it reads: by then the
    // bindings of the change that showed it have all run.
    const QAccessible::Id id = QAccessible::uniqueId(node);
    QTimer::singleShot(0, qApp, [id] {
        QAccessibleInterface *shown = QAccessible::accessibleInterface(id);
        if (recorded && shown && shown->isValid())
            recorded->append(spoken(shown->text(QAccessible::Name)));
    });
}

} // namespace

void ScreenReader::activate() {
    // A screen reader's bridge is the platform's accessibility, switched on when a screen reader runs. The
    // platforms without one (the offscreen one) have its plain form, which passes events on to nobody.
    if (QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *accessibility = platform->accessibility())
            accessibility->setActive(true);
    }
    QAccessible::setActive(true);
}

QStringList ScreenReader::unheardTexts(QQuickWindow *window) {
    QHash<QObject *, QStringList> byObject;
    QStringList all;
    nodes(QAccessible::queryAccessibleInterface(window), byObject, all);
    QList<QPair<QQuickItem *, QString>> texts;
    shownTexts(window->contentItem(), texts);
    QStringList unheard;
    for (const auto &[item, text] : texts) {
        bool held = all.contains(text);
        for (QQuickItem *around = item; around && !held; around = around->parentItem()) {
            const QStringList reading = byObject.value(around);
            held = std::any_of(reading.begin(), reading.end(),
                               [&text](const QString &read) { return read.contains(text); });
        }
        if (!held)
            unheard.append(QStringLiteral("\"%1\" (%2)").arg(text, where(item)));
    }
    return unheard;
}

ScreenReader::Events::Events() {
    Q_ASSERT(!recorded);
    recorded = new QStringList;
    QAccessible::installUpdateHandler(record);
}

ScreenReader::Events::~Events() {
    QAccessible::installUpdateHandler(nullptr);
    delete recorded;
    recorded = nullptr;
}

QStringList ScreenReader::Events::announced() const {
    return *recorded;
}

QString ScreenReader::name(QQuickItem *item) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    const QString given = accessible ? accessible->text(QAccessible::Name) : QString();
    if (!given.isEmpty())
        return given;
    // Qt gives a password field no name, whatever it was named, and a screen reader reads its description.
    if (accessible && accessible->state().passwordEdit)
        return accessible->text(QAccessible::Description);
    // A control made before accessibility was switched on may not yet have named itself after what it shows;
    // a screen reader would hear that text. A field's placeholder is only its description.
    if (item->inherits("QQuickAbstractButton"))
        return item->property("text").toString();
    if (item->inherits("QQuickComboBox"))
        return item->property("displayText").toString();
    return {};
}

QStringList ScreenReader::unnamed(QQuickItem *root) {
    QStringList found;
    if (root)
        walk(root, found);
    return found;
}

QStringList ScreenReader::withoutActions(QQuickItem *root) {
    QStringList found;
    if (root)
        walkActions(root, found);
    return found;
}

bool ScreenReader::act(QQuickItem *item, const QString &action) {
    if (!item || !offers(item, action))
        return false;
    QAccessible::queryAccessibleInterface(item)->actionInterface()->doAction(action);
    return true;
}

bool ScreenReader::press(QQuickItem *item) {
    return act(item, QAccessibleActionInterface::pressAction());
}

QList<QQuickItem *> ScreenReader::tabChain(QQuickItem *start) {
    QList<QQuickItem *> chain;
    QQuickItem *first = start->nextItemInFocusChain(true);
    for (QQuickItem *item = first; item && chain.size() < 2000;) {
        chain.append(item);
        item = item->nextItemInFocusChain(true);
        if (item == first)
            break;
    }
    return chain;
}
