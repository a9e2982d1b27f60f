/*
 * Gives the service's hosts, ports, scheme and call time limit their defaults, as plain globals
 * without a lock, hence the rule to set them before any client exists.
 */
#include "WebServiceEndpoints.h"

#include "XmlRpcClient.h"

WebServiceEndpoint g_rpcEndpoint{"rpc.mirelto.com", 80};
WebServiceEndpoint g_uploadEndpoint{"upload.mirelto.com", 4190};
std::string g_serviceWebHost = "www.mirelto.com";
std::string g_servicePictureHost = "pic.mirelto.com";
std::string g_starSearchHost = "star.mirelto.com";
std::string g_uploadServerDomain = "mirelto.com";
std::string g_serviceScheme = "http";
double g_callTimeLimitSeconds = XmlRpc::XmlRpcClient::kDefaultCallTimeLimitSeconds;
