// The pure parts of the socket layer: host:port texts and their service
// names, a certificate name against a host, and the dotted addresses the
// network interface accepts.

#include "QVNetworkSettings.h"
#include "QVWindowsHostNames.h"
#include "QVWindowsSocketTls.h"

#include "QVWin32Testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HostPortCase {
    const char* text;
    bool ok;
    const char* host;
    bool hasPort;
    uint16_t port;
};

TEST(QVSocketNames, HostPortTexts)
{
    const HostPortCase cases[] = {
        { "example.test:8080", true, "example.test", true, 8080 },
        { "example.test", true, "example.test", false, 0 },
        { ":80", true, "", true, 80 },
        { "h:0", true, "h", true, 0 },
        { "h:65535", true, "h", true, 65535 },
        { "h:ftp", true, "h", true, 21 },
        // "echo" is listed twice; the first entry wins.
        { "h:echo", true, "h", true, 7 },
        { "h:https", true, "h", true, 443 },
        // Service names are case-sensitive.
        { "h:Echo", false, "", false, 0 },
        { "h:65536", false, "", false, 0 },
        { "h:70000", false, "", false, 0 },
        { "h:-1", false, "", false, 0 },
        { "h:1.5", false, "", false, 0 },
        { "h:", false, "", false, 0 },
        { "h:nosuchservice", false, "", false, 0 },
    };
    for (const HostPortCase& c : cases) {
        SCOPED_TRACE(c.text);
        QVHostPort parsed;
        const char* words = nullptr;
        ASSERT_EQ(QVParseHostPort(c.text, parsed, words), c.ok);
        if (!c.ok) {
            EXPECT_STREQ(words, "not a valid port");
            continue;
        }
        EXPECT_EQ(parsed.host, c.host);
        EXPECT_EQ(parsed.hasHost, *c.host != 0);
        EXPECT_EQ(parsed.hasPort, c.hasPort);
        EXPECT_EQ(parsed.port, c.port);
    }
}

TEST(QVSocketNames, TheTagOnlyTellsSocketsApart)
{
    EXPECT_EQ(QVSocketNameEndpoint("host:80|a"), "host:80");
    EXPECT_EQ(QVSocketNameEndpoint("host:80|a|b"), "host:80");
    EXPECT_EQ(QVSocketNameEndpoint("host:80"), "host:80");
}

struct MatchCase {
    const char* pattern;
    const char* host;
    bool matches;
};

TEST(QVSocketNames, CertificateNamesAgainstHosts)
{
    const MatchCase cases[] = {
        { "localhost", "localhost", true },
        { "*.b.c", "a.b.c", true },
        // Host names are caseless: a certificate for a.b.c names A.B.C too.
        { "*.b.c", "A.B.C", true },
        { "WWW.Example.Test", "www.example.test", true },
        { "*.b.c", "b.c", false },
        { "*.b.c", "x.a.b.c", false },
        { "a*.b.c", "abc.b.c", true },
        { "a*.b.c", "a.b.c", true },
        { "a*.b.c", "xbc.b.c", false },
        { "*c.b.c", "abc.b.c", true },
        { "*", "a", true },
        { "*", "a.b", false },
        { "a.b", "a.b.", false },
        { "a.b.", "a.b", false },
        { "a.b", "a.bc", false },
        { "", "a", false },
        { "a", "", false },
        { "a*b*c", "axxbyyc", true },
        { "a*b*c", "axxbyy", false },
        { "*a", "ba", true },
        { "a**", "a", true },
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.host);
        EXPECT_EQ(QVSslMatchHostName(c.pattern, c.host), c.matches);
    }
}

TEST(QVSocketNames, OnlyAWholeDottedAddressIsAnInterface)
{
    const std::pair<const char*, bool> cases[] = {
        { "127.0.0.1", true },
        { "0.0.0.0", true },
        { "255.255.255.255", true },
        { "256.1.1.1", false },
        { "1.2.3", false },
        { "1.2.3.4.5", false },
        { "1..3.4", false },
        { "0001.2.3.4", false },
        // A text that merely holds an address is not one.
        { "eth0 10.0.0.1", false },
        { "10.0.0.1 eth0", false },
        { "", false },
    };
    for (const auto& [text, ok] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QVNetworkIsDottedAddress(text), ok);
    }
}

} // namespace

// Many stars before a letter the host lacks: a matcher that tries every
// position at every star afresh takes exponential time here (the socket
// names fuzzer found it hanging); this one answers at once.
TEST(QVSocketNames, StarsBeforeAMissingLetterFailQuickly)
{
    std::string pattern = std::string(24, '*') + "0*@" + std::string(4, '*');
    std::string host(120, 'x');
    EXPECT_FALSE(QVSslMatchHostName(pattern.c_str(), host.c_str()));
    EXPECT_TRUE(QVSslMatchHostName(pattern.c_str(), (host + "0@").c_str()));
}

// The adapters' addresses come in the system's order, an adapter's further
// addresses after its first; a list longer than the first buffer holds is
// fetched whole with the size the query asks for.
TEST(QVSocketNames, AdapterAddressesInOrderPastTheFirstBuffer)
{
    std::string lines = "eth0 10.0.0.1\neth1 10.0.1.1\neth0 10.0.0.2\n";
    std::vector<std::string> expected = { "10.0.0.1", "10.0.0.2", "10.0.1.1" };
    for (int index = 2; index < 12; index++) {
        std::string address = "172.16.0." + std::to_string(index);
        lines += "if" + std::to_string(index) + " " + address + "\n";
        expected.push_back(address);
    }
    QVWin32SetAdapters(lines.c_str());
    std::vector<std::string> addresses;
    EXPECT_TRUE(QVHostListAddresses(addresses));
    EXPECT_EQ(addresses, expected);

    QVWin32SetAdapters("");
    EXPECT_FALSE(QVHostListAddresses(addresses));
    EXPECT_TRUE(addresses.empty());
    QVWin32SetAdapters(nullptr);
}

// An address or a host names the host its first address is registered to;
// the text is cut at its port and tag first.
TEST(QVSocketNames, AddressToName)
{
    for (const char* text : { "127.0.0.1", "localhost", "127.0.0.1:80", "localhost:80|tag" }) {
        SCOPED_TRACE(text);
        std::string name;
        EXPECT_TRUE(QVHostAddressToName(text, name));
        EXPECT_EQ(name, "localhost");
    }
    std::string name = "stale";
    EXPECT_FALSE(QVHostAddressToName("", name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(QVHostAddressToName(":80", name));
}
