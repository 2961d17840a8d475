#include "DrawnContrast.h"

#include "Contrast.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

// A text or mark to measure. `hidden` is the item taken out of the drawing its ground is read from; `colours`
// are what it draws (a fill, an outline), of which the one that stands out most counts.
struct Measured {
    QQuickItem *item = nullptr;
    QString what;
    QList<QColor> colours;
    double least = 0;
    // 0: it lies on something measured too (a knob on its track, a text on a check box's box), and is hidden
    // in the first drawing; 1: hidden in the second drawing, with what lies on it.
    int layer = 0;
    // A text field draws its own background: its text is hidden by its colour, not its opacity.
    bool byColour = false;
    // Selected text stands on the selection's colour, whatever the pixels around it show.
    QColor ground;
};

double opacityOf(const QQuickItem *item) {
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

bool isText(const QQuickItem *item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") ||
           item->inherits("QQuickTextInput");
}

// The part of the item inside the window and inside every item around it that clips; of a text, the part
// inside its padding (a check box's label is padded past its box).
QRectF shownArea(QQuickItem *item) {
    QRectF own = item->boundingRect();
    if (isText(item)) {
        own.adjust(item->property("leftPadding").toReal(), item->property("topPadding").toReal(),
                   -item->property("rightPadding").toReal(), -item->property("bottomPadding").toReal());
    }
    QRectF shown = item->mapRectToScene(own);
    shown &= QRectF(QPointF(0, 0), item->window()->size());
    for (QQuickItem *outer = item->parentItem(); outer && !shown.isEmpty(); outer = outer->parentItem()) {
        if (outer->clip())
            shown &= outer->mapRectToScene(outer->boundingRect());
    }
    return shown;
}

// Large text by WCAG's measure: 18 points, or 14 points bold.
bool isLarge(const QQuickItem *item) {
    const QFont font = item->property("font").value<QFont>();
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 24 || (pixels >= 18.66 && font.weight() >= QFont::Bold);
}

QString quoted(const QString &text) {
    const QString line = text.simplified();
    return QStringLiteral("\u201C%1\u201D").arg(line.size() > 48 ? line.left(47) + QChar(0x2026) : line);
}

// How a control is named in a shortfall: its text, or its objectName, or its type.
QString nameOf(const QQuickItem *control) {
    const QString text = control->property("text").toString();
    if (!text.isEmpty())
        return quoted(text);
    if (!control->objectName().isEmpty())
        return control->objectName();
    return QString::fromLatin1(control->metaObject()->className());
}

// The style's ring shown in `control` or in one of its parts.
QQuickItem *shownRing(const QQuickItem *control) {
    QList<QQuickItem *> all = control->childItems();
    for (qsizetype at = 0; at < all.size(); ++at) {
        QQuickItem *item = all[at];
        if (!item->isVisible())
            continue;
        if (QString::fromLatin1(item->metaObject()->className()).startsWith("FocusRing"))
            return item;
        // Not into the controls it holds: their rings are their own.
        if (!item->inherits("QQuickControl"))
            all += item->childItems();
    }
    return nullptr;
}

QQuickItem *part(const QQuickItem *control, const char *name) {
    auto *item = control->property(name).value<QQuickItem *>();
    return item && item->isVisible() && item->opacity() > 0 ? item : nullptr;
}

// The fill and the outline a rectangle (or the colour a drawn mark) shows, with its opacity.
QList<QColor> coloursOf(QQuickItem *item) {
    const double opacity = opacityOf(item);
    QList<QColor> colours{faded(item->property("color").value<QColor>(), opacity)};
    if (const auto *border = item->property("border").value<QObject *>()) {
        // A rectangle whose outline was never set keeps the outline's defaults, one pixel of opaque black,
        // and draws none.
        const QColor colour = border->property("color").value<QColor>();
        const qreal width = border->property("width").toReal();
        const bool unset = width == 1 && colour == QColor(Qt::black);
        if (width >= 1 && !unset)
            colours.append(faded(border->property("color").value<QColor>(), opacity));
    }
    return colours;
}

class Walk {
public:
    QList<Measured> found;

    void item(QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        if (isText(item))
            text(item);
        if (item->inherits("QQuickSlider"))
            slider(item);
        else if (item->inherits("QQuickSwitch"))
            toggle(item, "a switch's track", "its knob");
        else if (item->inherits("QQuickCheckBox"))
            toggle(item, "a check box's box", "its check");
        else if (item->inherits("QQuickRadioButton"))
            toggle(item, "a radio button's circle", "its dot");
        else if (item->inherits("QQuickProgressBar"))
            progress(item);
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            this->item(child);
    }

    // The ring of the control that has the keyboard, where it is the outline of its background, box or handle
    // drawn at the ring's width (a field's). The style's own ring, drawn apart from the control, lies on
    // whatever surrounds it, which no one colour stands for: FocusShown measures it against the pixels it
    // covers.
    void ring(QQuickItem *focused) {
        for (QQuickItem *control = focused; control; control = control->parentItem()) {
            if (shownRing(control))
                return;
            for (const char *name : {"background", "indicator", "handle"}) {
                QQuickItem *shape = part(control, name);
                const auto *border = shape ? shape->property("border").value<QObject *>() : nullptr;
                if (!border || border->property("width").toReal() < 2)
                    continue;
                add(shape, QStringLiteral("the keyboard's ring on ") + nameOf(control),
                    {faded(border->property("color").value<QColor>(), opacityOf(shape))}, 3.0, 1);
                return;
            }
        }
    }

private:
    void add(QQuickItem *item, const QString &what, const QList<QColor> &colours, double least, int layer,
             bool byColour = false) {
        if (item && shownArea(item).width() >= 1 && shownArea(item).height() >= 1)
            found.append({item, what, colours, least, layer, byColour, QColor()});
    }

    void text(QQuickItem *item) {
        const QString shown = item->property("text").toString();
        if (shown.trimmed().isEmpty())
            return;
        // A field, or a label with a background, draws more than its text: only its text's colour is taken
        // away.
        const bool field = !item->childItems().isEmpty();
        const double least = isLarge(item) ? 3.0 : 4.5;
        if (!item->property("selectedText").toString().isEmpty()) {
            add(item, QStringLiteral("the selected text ") + quoted(shown),
                {item->property("selectedTextColor").value<QColor>()}, least, 0, field);
            found.last().ground = item->property("selectionColor").value<QColor>();
            return;
        }
        add(item, QStringLiteral("the text ") + quoted(shown),
            {faded(item->property("color").value<QColor>(), opacityOf(item))}, least, 0, field);
    }

    void slider(QQuickItem *slider) {
        if (QQuickItem *track = part(slider, "background")) {
            QQuickItem *played = track->childItems().value(0);
            if (played && played->isVisible())
                add(played, QStringLiteral("the played part of the slider ") + nameOf(slider),
                    coloursOf(played), 3.0, 0);
        }
        if (QQuickItem *handle = part(slider, "handle"))
            add(handle, QStringLiteral("the handle of the slider ") + nameOf(slider), coloursOf(handle), 3.0,
                0);
    }

    void toggle(QQuickItem *control, const char *outer, const char *inner) {
        QQuickItem *indicator = part(control, "indicator");
        if (!indicator)
            return;
        const QString state =
            QStringLiteral(" (%1, %2)")
                .arg(control->property("checked").toBool() ? QStringLiteral("on") : QStringLiteral("off"),
                     control->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        add(indicator, QLatin1String(outer) + QStringLiteral(" ") + nameOf(control) + state,
            coloursOf(indicator), 3.0, 1);
        const QList<QQuickItem *> marks = indicator->childItems();
        for (QQuickItem *mark : marks) {
            if (mark->isVisible() && mark->opacity() > 0)
                add(mark, QLatin1String(inner) + QStringLiteral(" on ") + nameOf(control) + state,
                    coloursOf(mark), 3.0, 0);
        }
    }

    void progress(QQuickItem *bar) {
        QQuickItem *content = part(bar, "contentItem");
        QQuickItem *fill = content ? content->childItems().value(0) : nullptr;
        if (fill && fill->isVisible())
            add(fill, QStringLiteral("the fill of the progress bar ") + nameOf(bar), coloursOf(fill), 3.0, 0);
    }
};

// The colour most of the pixels of `area` take in `image`.
QColor groundOf(const QImage &image, const QRectF &area) {
    const qreal scale = image.devicePixelRatio();
    const QRect pixels =
        QRectF(area.topLeft() * scale, area.bottomRight() * scale).toAlignedRect() & image.rect();
    // A large area is read on a grid: its ground still takes most of the points.
    const int step = std::max(1, int(std::sqrt(double(pixels.width()) * pixels.height() / 4000.0)));
    QHash<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); y += step) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); x += step)
            ++counts[line[x] | 0xFF000000];
    }
    QRgb most = 0xFF000000;
    int mostCount = -1;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > mostCount) {
            most = count.key();
            mostCount = count.value();
        }
    }
    return QColor::fromRgb(most);
}

// The window drawn with the items of `layers` hidden.
QImage drawnWithout(QQuickWindow *window, const QList<Measured> &all, int upToLayer) {
    QList<QPair<QQuickItem *, QVariant>> restore;
    for (const Measured &measured : all) {
        if (measured.layer > upToLayer)
            continue;
        if (measured.byColour) {
            restore.append({measured.item, measured.item->property("color")});
            measured.item->setProperty("color", QColor(Qt::transparent));
        } else {
            restore.append({measured.item, measured.item->opacity()});
            measured.item->setOpacity(0);
        }
    }
    const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    // Backwards: an item hidden twice (a switch's track that also bears the keyboard's ring) gets back what
    // it had before the first.
    for (auto undo = restore.crbegin(); undo != restore.crend(); ++undo) {
        const auto &[item, value] = *undo;
        if (value.metaType() == QMetaType::fromType<QColor>())
            item->setProperty("color", value);
        else
            item->setOpacity(value.toReal());
    }
    return image;
}

// The items whose drawing is measured: the open popup on top (the window behind it is dimmed), or the
// window's content without its overlay.
QList<QQuickItem *> shownRoots(QQuickWindow *window) {
    QList<QQuickItem *> popups;
    QList<QQuickItem *> all{window->contentItem()};
    for (qsizetype at = 0; at < all.size(); ++at) {
        QQuickItem *item = all[at];
        if (item->inherits("QQuickOverlay")) {
            const QList<QQuickItem *> children = item->childItems();
            for (QQuickItem *child : children) {
                if (child->isVisible() && child->inherits("QQuickPopupItem") &&
                    !child->parent()->inherits("QQuickToolTip"))
                    popups.append(child);
            }
            continue;
        }
        all += item->childItems();
    }
    if (popups.isEmpty())
        return {window->contentItem()};
    // Of popups over popups (an alert over a sheet), the one on top: those below are dimmed by it.
    return {*std::max_element(popups.cbegin(), popups.cend(),
                              [](const QQuickItem *a, const QQuickItem *b) { return a->z() <= b->z(); })};
}

} // namespace

QStringList DrawnContrast::shortfalls(QQuickWindow *window) {
    Walk walk;
    const QList<QQuickItem *> roots = shownRoots(window);
    for (QQuickItem *root : roots) {
        if (root != window->contentItem()) {
            walk.item(root);
            continue;
        }
        // The overlay is left to the popups it holds.
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (!child->inherits("QQuickOverlay"))
                walk.item(child);
        }
    }
    if (QQuickItem *focused = window->activeFocusItem())
        walk.ring(focused);
    const QImage without[] = {drawnWithout(window, walk.found, 0), drawnWithout(window, walk.found, 1)};
    QStringList shortfalls;
    for (const Measured &measured : walk.found) {
        const QColor ground = measured.ground.isValid()
                                  ? measured.ground
                                  : groundOf(without[measured.layer], shownArea(measured.item));
        double best = 0;
        QColor drawn;
        for (const QColor &colour : measured.colours) {
            const QColor shown = Contrast::over(colour, ground);
            const double ratio = Contrast::ratio(shown, ground);
            if (ratio > best) {
                best = ratio;
                drawn = shown;
            }
        }
        if (best < measured.least)
            shortfalls.append(QStringLiteral("%1: %2 on %3 is %4:1, below %5:1")
                                  .arg(measured.what, drawn.name(), ground.name())
                                  .arg(best, 0, 'f', 2)
                                  .arg(measured.least, 0, 'f', 1));
    }
    return shortfalls;
}
