/*
 * Keeps each page's title and icon name in one table and looks them up by page, or finds the page
 * by its title. A page's numeric value is its row in the table, so both must keep the same order.
 * The page lists for C++ and QML take their length from the table.
 */
#include "Screen.h"

#include <QVariantMap>

#include <array>

namespace {

struct PageInfo {
    const char16_t *title;
    const char16_t *icon;
};

// In declaration order of Screen::Page.
constexpr std::array<PageInfo, 17> pages{{
    {u"Today", u"square.grid.2x2"},
    {u"Productions", u"building.2"},
    {u"Sessions", u"calendar"},
    {u"Session room", u"person.3"},
    {u"Talent", u"person.crop.rectangle"},
    {u"Record", u"video"},
    {u"Recordings", u"film.stack"},
    {u"Compare", u"rectangle.split.2x1"},
    {u"Selects", u"star"},
    {u"Wrap", u"checkmark.seal"},
    {u"Reports", u"chart.bar.xaxis"},
    {u"Sync & storage", u"arrow.triangle.2.circlepath"},
    {u"My profile", u"person.crop.circle"},
    {u"Script reader", u"doc.text"},
    {u"Lobby board", u"display.2"},
    {u"Check-in sheet", u"list.clipboard"},
    {u"Self check-in", u"hand.tap"},
}};

// at() throws for a value beyond the last row instead of reading past the table.
const PageInfo &info(Screen::Page page) {
    return pages.at(std::size_t(page));
}

} // namespace

QString Screen::title(Screen::Page page) {
    return QString::fromUtf16(info(page).title);
}

QString Screen::icon(Screen::Page page) {
    return QString::fromUtf16(info(page).icon);
}

// The match is exact, including case: "Talent" gives page 4, "talent" gives none.
std::optional<Screen::Page> Screen::fromRawValue(const QString &title) {
    for (const Page page : allCases()) {
        if (Screen::title(page) == title)
            return page;
    }
    return std::nullopt;
}

// Not found is -1 because 0 is already a page, "Today".
int Screen::page(const QString &title) {
    const std::optional<Page> found = fromRawValue(title);
    return found ? int(*found) : -1;
}

const QList<Screen::Page> &Screen::allCases() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<Page> all = [] {
        QList<Page> list;
        for (std::size_t i = 0; i < pages.size(); ++i)
            list.append(Page(i));
        return list;
    }();
    return all;
}

QVariantList Screen::allCasesVariant() {
    QVariantList list;
    for (const Page page : allCases())
        list.append(QVariantMap{{QStringLiteral("page"), int(page)},
                                {QStringLiteral("title"), title(page)},
                                {QStringLiteral("icon"), icon(page)}});
    return list;
}
