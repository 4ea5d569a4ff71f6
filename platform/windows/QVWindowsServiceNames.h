// The table of service names that stand for port numbers in host:port texts.
#pragma once

#include <stdint.h>

// The port of a service name (case-sensitive); false when it is not listed.
bool QVServiceNameFind(const char* name, uint32_t& r_port);
