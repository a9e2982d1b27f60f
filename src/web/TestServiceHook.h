#pragma once

// Test-only hook, read once at start: MIRELTO_TEST_SERVICE="host:port" aims the RPC host, the web pages and the
// picture host at that address (the service double's RPC port), MIRELTO_TEST_UPLOAD_SERVICE="host:port" the
// upload host, whose host then also stands for the upload servers' domain. A value that is not host:port is
// reported on the standard error and leaves the service's own hosts.
void AimAtTestServiceIfAsked();
