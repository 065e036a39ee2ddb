#pragma once
// The HTML of the web page: the login page, and the frame of each page (navigation, the page's
// CSRF token, the logout button) that the program's own script fills from the API. No page holds
// a script or style of its own, and no text from the server or players is written into the HTML:
// the script sets such text as text, never as markup.

#include <QByteArray>
#include <QString>
#include <vector>

namespace quorvane {

struct WebPage {
    const char* path;   // "/", "/log", ...
    const char* name;   // the script's name for it: "overview", "log", ...
    const char* title;  // "Overview", ...
};

// The pages there are, in the order of the navigation.
const std::vector<WebPage>& WebPageList();

// nullptr for a path that is no page.
const WebPage* FindWebPage(const QString& path);

QByteArray LoginPageHtml(const QString& message);
QByteArray PageHtml(const WebPage& page, const QByteArray& csrfToken);

// & < > " ' as character references.
QString EscapeHtml(const QString& text);

}  // namespace quorvane
