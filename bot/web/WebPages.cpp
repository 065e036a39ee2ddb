/*
 * Builds the HTML of the login page and of each page's frame from one fixed list of pages.
 * FindWebPage maps a request path to an entry of that list, and PageHtml writes the navigation
 * from the same list, marking the entry it was handed, so that entry should come from WebPageList
 * or FindWebPage. Every text put into markup goes through EscapeHtml first, the CSRF token
 * included.
 */
#include "bot/web/WebPages.h"

namespace quorvane {
namespace {

// Leaves the head element open: each caller appends its own head content and closes it.
QString Head(const QString& title) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1 - Quorvane</title>"
               "<link rel=\"stylesheet\" href=\"/static/app.css\">")
        .arg(EscapeHtml(title));
}

}  // namespace

const std::vector<WebPage>& WebPageList() {
    // A function-local static, so each entry keeps one address for the program's life; PageHtml
    // finds the current page by that address.
    static const std::vector<WebPage> pages{
        {"/", "overview", "Overview"},      {"/log", "log", "Status log"},
        {"/journal", "journal", "Journal"}, {"/players", "players", "Players"},
        {"/bans", "bans", "Bans"},          {"/settings", "settings", "Settings"},
    };
    return pages;
}

const WebPage* FindWebPage(const QString& path) {
    for (const WebPage& page : WebPageList()) {
        // Exact comparison: "/log/" or "/LOG" matches no entry and yields nullptr.
        if (path == QLatin1String(page.path)) {
            return &page;
        }
    }
    return nullptr;
}

QString EscapeHtml(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // The quote and apostrophe are replaced too, so the result may stand inside a quoted
        // attribute as well as in text.
        switch (c.unicode()) {
            case '&':
                escaped += QLatin1String("&amp;");
                break;
            case '<':
                escaped += QLatin1String("&lt;");
                break;
            case '>':
                escaped += QLatin1String("&gt;");
                break;
            case '"':
                escaped += QLatin1String("&quot;");
                break;
            case '\'':
                escaped += QLatin1String("&#39;");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

QByteArray LoginPageHtml(const QString& message) {
    QString html = Head(QStringLiteral("Log in")) +
                   QStringLiteral(
                       "</head><body class=\"login\"><main><h1>Quorvane</h1>"
                       "<form method=\"post\" action=\"/login\">"
                       "<label for=\"password\">Password</label>"
                       "<input type=\"password\" id=\"password\" name=\"password\" "
                       "autocomplete=\"current-password\" autofocus required>"
                       "<button type=\"submit\">Log in</button></form>");
    if (!message.isEmpty()) {
        html += QStringLiteral("<p class=\"problem\" id=\"login-message\">%1</p>")
                    .arg(EscapeHtml(message));
    }
    html += QStringLiteral("</main></body></html>\n");
    return html.toUtf8();
}

QByteArray PageHtml(const WebPage& page, const QByteArray& csrfToken) {
    // Escaped like any text because the token lands in two attribute values.
    const QString token = EscapeHtml(QString::fromLatin1(csrfToken));
    // arg binds to the literal only, not to Head's output; the two-argument form fills %1 and %2
    // in one pass, so a "%2" inside the token is not filled again.
    QString html = Head(QString::fromLatin1(page.title)) +
                   QStringLiteral(
                       "<meta name=\"csrf-token\" content=\"%1\">"
                       "<script src=\"/static/app.js\" defer></script></head>"
                       "<body data-page=\"%2\"><header><nav>")
                       .arg(token, QLatin1String(page.name));
    for (const WebPage& link : WebPageList()) {
        html += QStringLiteral("<a href=\"%1\"%2>%3</a>")
                    .arg(QLatin1String(link.path),
                         &link == &page ? QStringLiteral(" aria-current=\"page\"") : QString(),
                         QLatin1String(link.title));
    }
    // The logout form repeats the token as its "csrf" field, since a plain form post does not send
    // the meta tag.
    html += QStringLiteral(
                "<form method=\"post\" action=\"/logout\" class=\"logout\">"
                "<input type=\"hidden\" name=\"csrf\" value=\"%1\">"
                "<button type=\"submit\">Log out</button></form></nav></header>"
                "<main><h1>%2</h1><div id=\"content\"></div></main></body></html>\n")
                .arg(token, QLatin1String(page.title));
    return html.toUtf8();
}

}  // namespace quorvane
