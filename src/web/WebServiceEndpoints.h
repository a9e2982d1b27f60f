#pragma once
// Where the service lives. The defaults are the service's own hosts; the tests aim them at the service double.
// Set before any client is made; read by every client.

#include <string>

struct WebServiceEndpoint {
    std::string host;
    int port = 0;
};

// Every call goes here unless its method aims the client elsewhere.
extern WebServiceEndpoint g_rpcEndpoint;
// Where the sign-in asks for the upload servers.
extern WebServiceEndpoint g_uploadEndpoint;
// The host of the service's web pages (the download page of a new version).
extern std::string g_serviceWebHost;
// The service's picture host, with the thumbnails of web pictures and the icons of friends ("host" or
// "host:port").
extern std::string g_servicePictureHost;
// The host of the service's star search pages (the results of a star search).
extern std::string g_starSearchHost;
// The domain every upload server the service names must lie under: the pictures and the authentication text
// go there.
extern std::string g_uploadServerDomain;
// How the service's hosts are reached: "http" (the service's own) or "https" (ServiceAddress.h).
extern std::string g_serviceScheme;
// The seconds one call may take at most, from the connect to the reply's last byte.
extern double g_callTimeLimitSeconds;
