/*
 * Mirrors a web engine cookie store in a list and answers from it at once, without asking the
 * store. Follow ties the store's signals to Add and Remove, and DocumentCookie filters, sorts and
 * joins the list each time it is called.
 */
#include "CookieJar.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QWebEngineCookieStore>

#include <algorithm>

namespace mlt::page_bridge {

namespace {

bool DomainMatches(const QNetworkCookie& cookie, const QString& host)
{
    const QString domain = cookie.domain().toLower();
    // A cookie set for its own host alone has a domain without the leading dot.
    if (!domain.startsWith(u'.'))
        return domain == host;
    return host == domain.mid(1) || host.endsWith(domain);
}

bool PathMatches(const QNetworkCookie& cookie, const QString& path)
{
    const QString cookiePath = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    if (!path.startsWith(cookiePath))
        return false;
    // "/app" covers "/app" and "/app/x" but not "/apple". The size test comes first, so the index
    // stays inside the path.
    return path.size() == cookiePath.size() || cookiePath.endsWith(u'/') || path[cookiePath.size()] == u'/';
}

} // namespace

void CCookieJar::Follow(QWebEngineCookieStore& store)
{
    QObject::connect(
        &store, &QWebEngineCookieStore::cookieAdded, &m_following, [this](const QNetworkCookie& c) { Add(c); });
    QObject::connect(
        &store, &QWebEngineCookieStore::cookieRemoved, &m_following, [this](const QNetworkCookie& c) { Remove(c); });
    // Comes after both connections, because the stored cookies arrive through cookieAdded.
    store.loadAllCookies();
}

void CCookieJar::Add(const QNetworkCookie& cookie)
{
    // A cookie set again with the same name, domain and path replaces the held one and moves to
    // the end of the list.
    Remove(cookie);
    m_cookies.append(cookie);
}

void CCookieJar::Remove(const QNetworkCookie& cookie)
{
    m_cookies.removeIf([&](const QNetworkCookie& held) { return held.hasSameIdentifier(cookie); });
}

QString CCookieJar::DocumentCookie(const QUrl& address) const
{
    const QString host = address.host().toLower();
    const QString path = address.path().isEmpty() ? QStringLiteral("/") : address.path();
    const bool secure = address.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<const QNetworkCookie*> visible;
    for (const QNetworkCookie& cookie : m_cookies) {
        if (cookie.isHttpOnly() || (cookie.isSecure() && !secure) || !DomainMatches(cookie, host)
            || !PathMatches(cookie, path))
            continue;
        // A session cookie has no expiry date to compare.
        if (!cookie.isSessionCookie() && cookie.expirationDate() <= now)
            continue;
        visible.append(&cookie);
    }
    // The stable sort keeps the list's order among paths of equal length.
    std::stable_sort(visible.begin(), visible.end(),
        [](const QNetworkCookie* a, const QNetworkCookie* b) { return a->path().size() > b->path().size(); });
    QStringList pairs;
    for (const QNetworkCookie* cookie : visible)
        pairs.append(QString::fromUtf8(cookie->name()) + u'=' + QString::fromUtf8(cookie->value()));
    return pairs.join(QStringLiteral("; "));
}

} // namespace mlt::page_bridge
