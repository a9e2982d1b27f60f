#include "WebServiceEndpoints.h"

WebServiceEndpoint g_rpcEndpoint{"rpc.mirelto.com", 80};
WebServiceEndpoint g_uploadEndpoint{"upload.mirelto.com", 4190};
std::string g_serviceWebHost = "www.mirelto.com";
