#pragma once
// The cookies of a browser profile, kept in step with the engine's cookie store, and the text that a page's
// script reads as document.cookie.

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QString>

class QUrl;
class QWebEngineCookieStore;

namespace mlt::page_bridge {

class CCookieJar {
public:
    // Follows the store's additions and removals from now on, and loads what it holds already. The store may
    // outlive the jar (the profile of every view): the jar stops following when it goes.
    void Follow(QWebEngineCookieStore& store);

    void Add(const QNetworkCookie& cookie);
    void Remove(const QNetworkCookie& cookie);

    // The cookies a script of the page at this address sees: domain and path matching it, not HTTP-only,
    // secure ones only over https, not expired; longer paths first, then in the order they were set.
    QString DocumentCookie(const QUrl& address) const;

private:
    QList<QNetworkCookie> m_cookies;
    // Ends the store's calls into the jar when the jar goes.
    QObject m_following;
};

} // namespace mlt::page_bridge
