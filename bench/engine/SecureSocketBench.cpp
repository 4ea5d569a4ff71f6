// 100 MB from a local TLS peer through an engine secure socket (without
// verification, the peer's certificate being made for the run), read in
// counted pieces of 1 MB, beside the same bytes read with SSL_read called
// directly. The goal: within 1.3 times the direct reads.

#include "QVOpenItemTables.h"
#include "QVSocket.h"
#include "QVSocketServices.h"
#include "QVSystemServices.h"

#include "QVExecContext.h"

#include "QVData.h"
#include "QVName.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Each timed iteration builds a fresh peer whose thread accepts one connection, does the TLS
// handshake and writes the bytes, while the benchmark's own thread connects, reads and counts
// them. Listener setup, handshake and the final join are therefore timed on both sides alike, and
// only the key pair is made beforehand. Both benchmarks share one certificate kept for the whole
// process. A round counts as good only when the received total equals kTotalBytes exactly, so the
// sender must produce that number and no more.
constexpr size_t kTotalBytes = 100u << 20;
// The total is 104,857,600 bytes and a piece 1,048,576, so an iteration takes 100 engine reads
// when each returns a full piece.
constexpr uint32_t kPieceBytes = 1u << 20;

// A self-signed certificate and its key, made once.
struct Identity {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

const Identity& MadeIdentity()
{
    // The static's initializer runs once, on the first call; later calls only return the
    // reference, so both benchmarks and each peer use the same key.
    static Identity identity = [] {
        Identity made;
        made.key = EVP_RSA_gen(2048);
        made.certificate = X509_new();
        // X.509 versions are numbered from zero, so 2 means version 3.
        X509_set_version(made.certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(made.certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(made.certificate), 0);
        // The offset is in seconds from now: the certificate is valid for one hour, which has to
        // cover the whole run.
        X509_gmtime_adj(X509_getm_notAfter(made.certificate), 3600);
        X509_set_pubkey(made.certificate, made.key);
        // This points into the certificate itself, so the entry added below changes the subject in
        // place and the name isn't freed here.
        X509_NAME* name = X509_get_subject_name(made.certificate);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer equal to subject, signed with the certificate's own key, is what makes it
        // self-signed. Signing comes last because the signature covers the fields set above.
        X509_set_issuer_name(made.certificate, name);
        X509_sign(made.certificate, made.key, EVP_sha256());
        return made;
    }();
    return identity;
}

// A TLS listener on a free loopback port whose one connection is sent the
// bytes from a thread.
struct SecurePeer {
    int listener = -1;
    uint16_t port = 0;
    SSL_CTX* context = nullptr;
    // The thread's lambda holds this, so a peer must stay where it was built; with a thread member
    // and a declared destructor it can be neither copied nor moved.
    std::thread sender;

    SecurePeer()
    {
        const Identity& identity = MadeIdentity();
        context = SSL_CTX_new(TLS_server_method());
        // The context takes its own references to the certificate and key, so freeing it with the
        // peer leaves the shared identity usable by the next one.
        SSL_CTX_use_certificate(context, identity.certificate);
        SSL_CTX_use_PrivateKey(context, identity.key);
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero from the initializer, which lets the kernel choose a free one;
        // getsockname below reads back which it was.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Started after the listener, port and context are set, since the thread reads them. The
        // client may connect before accept is reached: the listening socket queues the connection.
        sender = std::thread([this] {
            int connection = accept(listener, nullptr, nullptr);
            SSL* session = SSL_new(context);
            SSL_set_fd(session, connection);
            if (SSL_accept(session) == 1) {
                std::vector<char> block(65536, 'x');
                // The total is a multiple of the block: 1,600 writes of 65,536 bytes make exactly
                // 104,857,600, so whole blocks don't overshoot.
                for (size_t sent = 0; sent < kTotalBytes;) {
                    int count = SSL_write(session, block.data(), int(block.size()));
                    if (count <= 0) break;
                    sent += size_t(count);
                }
                // Sends the closing alert after the last byte without waiting for the client's
                // answer.
                SSL_shutdown(session);
            }
            SSL_free(session);
            // SSL_set_fd leaves the descriptor with the caller, so SSL_free doesn't close it.
            close(connection);
        });
    }
    ~SecurePeer()
    {
        // Joined first, because the thread uses the listener and the context, and destroying a
        // thread that is still joinable would end the process.
        sender.join();
        close(listener);
        SSL_CTX_free(context);
    }
};

void BM_ReadThroughAnEngineSecureSocket(benchmark::State& state)
{
    QVServicesCreate();
    const QVSocketServices& services = QVSocketServicesGet();
    // The peer's key is made before the clock starts: making it takes a
    // varying tenth of a second that neither side's reads should carry.
    MadeIdentity();
    for (auto _ : state) {
        SecurePeer peer;
        std::string text = "127.0.0.1:" + std::to_string(peer.port);
        QVNameRef name = nullptr;
        QVNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name);
        // The first of the two flags is true here and false in the plain socket benchmark; the
        // other arguments are the same in both.
        QVSocket* socket = services.open(
            name, nullptr, QVSocketTransport::Stream, nullptr, nullptr, true, false, nullptr);
        if (socket == nullptr || !QVOpenSocketAdd(socket)) {
            state.SkipWithError("the socket did not open");
            break;
        }
        QVExecContext context;
        QVSocketReadSpec spec;
        spec.count = kPieceBytes;
        size_t received = 0;
        while (received < kTotalBytes) {
            QVDataRef data = services.read(context, *socket, spec, nullptr);
            if (data == nullptr) break;
            // Counts what actually came, so a piece shorter than asked for only means more rounds.
            received += QVDataGetLength(data);
            QVValueRelease(data);
        }
        services.close(*socket);
        QVOpenSocketRemoveAll();
        QVValueRelease(name);
        if (received != kTotalBytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}
BENCHMARK(BM_ReadThroughAnEngineSecureSocket)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadWithSslReadCalls(benchmark::State& state)
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    // Called here too, so that the key exists before timing even when this benchmark is run alone.
    MadeIdentity();
    for (auto _ : state) {
        SecurePeer peer;
        int client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(peer.port);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        SSL* session = SSL_new(context);
        SSL_set_fd(session, client);
        size_t received = 0;
        // A client context doesn't verify the peer by default, so the self-signed certificate is
        // accepted. A failed handshake leaves received at zero and is reported as a short read.
        if (SSL_connect(session) == 1) {
            std::vector<char> buffer(kPieceBytes);
            while (received < kTotalBytes) {
                // One call returns at most one TLS record, 16,384 bytes, whatever the buffer's
                // size, so the total takes at least 6,400 calls.
                int count = SSL_read(session, buffer.data(), int(buffer.size()));
                if (count <= 0) break;
                received += size_t(count);
            }
        }
        SSL_free(session);
        close(client);
        if (received != kTotalBytes) state.SkipWithError("short read");
    }
    SSL_CTX_free(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}
// Three fixed iterations move 314,572,800 bytes on either side.
BENCHMARK(BM_ReadWithSslReadCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
