#pragma once
// The parts of a web address that decide which site a page belongs to.

#include <string>
#include <string_view>

// The lower-cased host of an "http://" or "https://" address (user part, port, path, query and fragment cut
// away; an IPv6 host keeps its brackets); empty for any other scheme or a malformed address.
std::string WebAddressHost(std::string_view address);

// True when the address is an http(s) address whose host is the site's host or lies under it: "mirelto.com"
// covers "mirelto.com" and "www.mirelto.com", never "evilmirelto.com" nor "mirelto.com.evil.net".
bool IsAddressUnderHost(std::string_view address, std::string_view siteHost);
// The same for a host name, compared without case.
bool IsHostUnderDomain(std::string_view host, std::string_view domain);
