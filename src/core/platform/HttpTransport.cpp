#include "HttpTransport.h"

#include "CurlLibrary.h"
#include "NetworkError.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// Upload pieces are read this much at a time: the most of a streamed body held in memory.
constexpr long uploadBuffer = 2 * 1024 * 1024;
constexpr long downloadBuffer = 512 * 1024;

const CurlLibrary &curl() {
    return CurlLibrary::get();
}

NetworkError failureOf(CURLcode code, const char *detail) {
    const QString text = *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl().easy_strerror(code));
    using Kind = NetworkError::Kind;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return NetworkError(Kind::unresolved, text);
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return NetworkError(Kind::unreachable, text);
    case CURLE_OPERATION_TIMEDOUT:
        return NetworkError(Kind::timeout, text);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
        return NetworkError(Kind::tls, text);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return NetworkError(Kind::closed, text);
    default:
        return NetworkError(Kind::other, text);
    }
}

} // namespace

// One exchange, shared by the transport (while it is in flight) and the caller waiting for it.
struct HttpTransport::Exchange {
    Id id = 0;
    CURL *easy = nullptr;
    HttpRequest request;
    HttpSink sink;
    HttpReply reply;
    curl_slist *headers = nullptr;
    curl_slist *connectTo = nullptr;
    QTimer idle;
    QTimer total;
    Clock::time_point lastActivity = Clock::now();
    char detail[CURL_ERROR_SIZE] = {};
    // Why it ended early, when we know better than the library.
    bool stopped = false;
    std::exception_ptr bodyFailure;
    // Waiting for the body source to have bytes again.
    bool paused = false;

    bool done = false;
    std::exception_ptr failure;
    std::coroutine_handle<> waiter;

    Exchange() = default;
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;
    ~Exchange() {
        if (easy)
            curl().easy_cleanup(easy);
        curl().slist_free_all(headers);
        curl().slist_free_all(connectTo);
    }

    void active() { lastActivity = Clock::now(); }
};

struct HttpTransport::Watch {
    // The exchange whose bytes go through the socket.
    Id exchange = 0;
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
};

// The library's callbacks, in the exact types it calls them with.
struct HttpTransportCallbacks {
    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *transport, void *) {
        HttpTransport::Exchange *exchange = nullptr;
        curl().easy_getinfo(easy, CURLINFO_PRIVATE, &exchange);
        static_cast<HttpTransport *>(transport)->watch(socket, what, exchange ? exchange->id : 0);
        return 0;
    }

    static int onTimer(CURLM *, long timeoutMs, void *transport) {
        QTimer &timer = static_cast<HttpTransport *>(transport)->m_timer;
        if (timeoutMs < 0)
            timer.stop();
        else
            timer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
        return 0;
    }

    static size_t onHeader(char *buffer, size_t size, size_t count, void *user) {
        auto *exchange = static_cast<HttpTransport::Exchange *>(user);
        const size_t length = size * count;
        exchange->active();
        QByteArray line(buffer, qsizetype(length));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        HttpReply &reply = exchange->reply;
        if (line.startsWith("HTTP/")) {
            // A reply begins: an interim 1xx one, or the final one.
            const QList<QByteArray> parts = line.split(' ');
            reply.status = parts.size() > 1 ? parts.at(1).toInt() : 0;
            reply.headers.clear();
        } else if (line.isEmpty()) {
            const bool final = reply.status < 100 || reply.status >= 200;
            if (final && exchange->sink.head && !exchange->sink.head(reply)) {
                exchange->stopped = true;
                return 0;
            }
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            reply.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        return length;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *user) {
        auto *exchange = static_cast<HttpTransport::Exchange *>(user);
        const size_t length = size * count;
        exchange->active();
        if (exchange->sink.data) {
            if (!exchange->sink.data(QByteArrayView(data, qsizetype(length)))) {
                exchange->stopped = true;
                return 0;
            }
        } else {
            exchange->reply.body.append(data, qsizetype(length));
        }
        return length;
    }

    static size_t onRead(char *buffer, size_t size, size_t count, void *user) {
        auto *exchange = static_cast<HttpTransport::Exchange *>(user);
        exchange->active();
        try {
            const std::optional<qsizetype> read =
                exchange->request.bodySource->read(buffer, qsizetype(size * count));
            if (!read) {
                exchange->paused = true;
                return CURL_READFUNC_PAUSE;
            }
            return size_t(*read);
        } catch (...) {
            // The body goes no further: the server sees it end short of its length.
            exchange->bodyFailure = std::current_exception();
            return CURL_READFUNC_ABORT;
        }
    }
};

namespace {

// Resumes the caller of send() once its exchange has ended.
struct Ended {
    std::shared_ptr<HttpTransport::Exchange> exchange;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter) const noexcept;
    void await_resume() const noexcept {}
};

} // namespace

bool Ended::await_ready() const noexcept {
    return exchange->done;
}

void Ended::await_suspend(std::coroutine_handle<> waiter) const noexcept {
    exchange->waiter = waiter;
}

HttpTransport::HttpTransport(QObject *parent)
    : QObject(parent) {
    // The library and its multi handle wait for the first exchange (see CurlLibrary).
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

HttpTransport::~HttpTransport() {
    cancelAll();
    dropMulti();
}

void *HttpTransport::multi() {
    if (!m_multi)
        makeMulti();
    return m_multi;
}

void HttpTransport::makeMulti() {
    m_multi = curl().multi_init();
    if (!m_multi)
        qFatal("The HTTP library could not start.");
    curl().multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &HttpTransportCallbacks::onSocket);
    curl().multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl().multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &HttpTransportCallbacks::onTimer);
    curl().multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

void HttpTransport::dropMulti() {
    if (m_multi)
        curl().multi_cleanup(m_multi);
    m_multi = nullptr;
    m_timer.stop();
    for (const std::shared_ptr<Watch> &watch : std::as_const(m_watches)) {
        for (QSocketNotifier *notifier : {watch->read, watch->write}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
    }
    m_watches.clear();
}

void HttpTransport::watch(int socket, int what, Id exchange) {
    if (what == CURL_POLL_REMOVE) {
        const std::shared_ptr<Watch> gone = m_watches.take(socket);
        // This may run inside one of these notifiers' own signals: they go later, silenced now.
        if (gone) {
            for (QSocketNotifier *notifier : {gone->read, gone->write}) {
                if (notifier) {
                    notifier->setEnabled(false);
                    notifier->deleteLater();
                }
            }
        }
        return;
    }
    std::shared_ptr<Watch> &watch = m_watches[socket];
    if (!watch)
        watch = std::make_shared<Watch>();
    watch->exchange = exchange;
    const auto follow = [this, socket](QSocketNotifier *&notifier, QSocketNotifier::Type type, bool wanted,
                                       int flags) {
        if (wanted && !notifier) {
            notifier = new QSocketNotifier(socket, type, this);
            connect(notifier, &QSocketNotifier::activated, this,
                    [this, socket, flags] { act(socket, flags); });
        }
        if (notifier)
            notifier->setEnabled(wanted);
    };
    follow(watch->read, QSocketNotifier::Read, what & CURL_POLL_IN, CURL_CSELECT_IN);
    follow(watch->write, QSocketNotifier::Write, what & CURL_POLL_OUT, CURL_CSELECT_OUT);
}

void HttpTransport::act(int socket, int flags) {
    if (!m_multi)
        return;
    // A socket that takes bytes again has sent some: activity, even while the library is still handing over
    // one piece it read long ago (it reads up to a whole upload buffer at once, which a slow uplink takes
    // much longer than the idle limit to send, and its count of bytes sent moves only once a piece has gone
    // in whole), and for a body held in memory, which is never read piece by piece.
    if (flags & CURL_CSELECT_OUT) {
        if (const std::shared_ptr<Watch> watch = m_watches.value(socket)) {
            if (const std::shared_ptr<Exchange> exchange = m_exchanges.value(watch->exchange))
                exchange->active();
        }
    }
    int running = 0;
    curl().multi_socket_action(m_multi, socket, flags, &running);
    collect();
}

void HttpTransport::collect() {
    QList<std::pair<std::shared_ptr<Exchange>, CURLcode>> ended;
    int left = 0;
    while (CURLMsg *message = curl().multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Exchange *raw = nullptr;
        curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        if (raw && m_exchanges.contains(raw->id))
            ended.append({m_exchanges.value(raw->id), message->data.result});
    }
    for (const auto &[exchange, code] : ended)
        finish(exchange, code);
}

void HttpTransport::finish(const std::shared_ptr<Exchange> &exchange, int code) {
    const auto result = CURLcode(code);
    if (result == CURLE_OK)
        exchange->failure = nullptr;
    else if (exchange->bodyFailure)
        exchange->failure = exchange->bodyFailure;
    else if (exchange->stopped)
        exchange->failure = std::make_exception_ptr(
            NetworkError(NetworkError::Kind::cancelled, QStringLiteral("The transfer was stopped.")));
    else {
        const NetworkError failure = failureOf(result, exchange->detail);
        // The library's own words help whoever reads the terminal; the window shows the failure's sentence.
        const QString address = exchange->request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        std::fprintf(stderr, "ORV Voridez: %s %s: %s\n", exchange->request.method.constData(),
                     address.toUtf8().constData(), failure.what());
        exchange->failure = std::make_exception_ptr(failure);
    }
    end(exchange);
}

void HttpTransport::end(const std::shared_ptr<Exchange> &exchange) {
    curl().multi_remove_handle(m_multi, exchange->easy);
    exchange->idle.stop();
    exchange->total.stop();
    // Its source may outlive the exchange, and must no longer reach this transport.
    if (exchange->request.bodySource)
        exchange->request.bodySource->whenReady({});
    exchange->done = true;
    m_exchanges.remove(exchange->id);
    // The caller resumes from the event loop, so that whoever ended the exchange finishes first. The end is
    // announced once the caller has reacted, up to its next wait.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = QPointer<HttpTransport>(this), exchange] {
            if (const std::coroutine_handle<> waiter = std::exchange(exchange->waiter, {}))
                waiter.resume();
            if (self)
                emit self->exchangeEnded();
        },
        Qt::QueuedConnection);
}

void HttpTransport::resume(const std::shared_ptr<Exchange> &exchange) {
    if (!exchange || exchange->done || !exchange->paused)
        return;
    exchange->paused = false;
    // The library asks the source again from the event loop, by the timer it sets now.
    curl().easy_pause(exchange->easy, CURLPAUSE_CONT);
}

void HttpTransport::cancel(Id id) {
    const std::shared_ptr<Exchange> exchange = m_exchanges.value(id);
    if (!exchange)
        return;
    exchange->failure = std::make_exception_ptr(
        NetworkError(NetworkError::Kind::cancelled, QStringLiteral("The transfer was cancelled.")));
    end(exchange);
}

void HttpTransport::cancelAll() {
    const QList<Id> ids = m_exchanges.keys();
    for (const Id id : ids)
        cancel(id);
}

void HttpTransport::reset() {
    cancelAll();
    // A new multi handle, made for the next exchange, has no connections to reuse.
    dropMulti();
}

void HttpTransport::routeHost(const QString &host, quint16 port) {
    m_routes.insert(host.toLower(), port);
}

void HttpTransport::trustCertificates(const QString &pemFile) {
    m_trusted = pemFile;
}

QCoro::Task<HttpReply> HttpTransport::send(HttpRequest request, HttpSink sink, Id *id) {
    auto exchange = std::make_shared<Exchange>();
    exchange->request = std::move(request);
    exchange->sink = std::move(sink);
    exchange->id = ++m_lastId;
    if (id)
        *id = exchange->id;
    start(exchange);
    // Named, not a temporary of the co_await: g++ 12 destroys some of those twice.
    Ended ended{exchange};
    co_await ended;
    if (exchange->failure)
        std::rethrow_exception(exchange->failure);
    co_return std::move(exchange->reply);
}

void HttpTransport::start(const std::shared_ptr<Exchange> &exchange) {
    const HttpRequest &request = exchange->request;
    const qint64 bodySize = request.bodySource ? request.bodySource->size() : request.body.size();

    CURL *easy = curl().easy_init();
    if (!easy)
        throw NetworkError(NetworkError::Kind::other, QStringLiteral("The transfer could not be set up."));
    exchange->easy = easy;
    Exchange *raw = exchange.get();

    const QByteArray address = request.url.toString(QUrl::FullyEncoded).toUtf8();
    curl().easy_setopt(easy, CURLOPT_URL, address.constData());
    curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl().easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.count()));
    curl().easy_setopt(easy, CURLOPT_PRIVATE, raw);
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, raw->detail);
    curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransportCallbacks::onHeader);
    curl().easy_setopt(easy, CURLOPT_HEADERDATA, raw);
    curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransportCallbacks::onBody);
    curl().easy_setopt(easy, CURLOPT_WRITEDATA, raw);
    curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, downloadBuffer);

    bool namesContentType = false;
    for (const auto &[name, value] : request.headers) {
        namesContentType = namesContentType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        const QByteArray line = value.isEmpty() ? name + ':' : name + ": " + value;
        exchange->headers = curl().slist_append(exchange->headers, line.constData());
    }
    // The body goes out at once, without waiting for the server's leave.
    exchange->headers = curl().slist_append(exchange->headers, "Expect:");

    if (request.method == "GET") {
        curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (request.hasBody() || request.method != "DELETE") {
            curl().easy_setopt(easy, CURLOPT_POST, 1L);
            curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodySize));
            if (request.bodySource) {
                curl().easy_setopt(easy, CURLOPT_READFUNCTION, &HttpTransportCallbacks::onRead);
                curl().easy_setopt(easy, CURLOPT_READDATA, raw);
                curl().easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, uploadBuffer);
            } else {
                curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
            }
            // The library would name a form encoding of its own.
            if (!namesContentType)
                exchange->headers = curl().slist_append(exchange->headers, "Content-Type:");
        }
        if (request.method != "POST")
            curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
        // A write never shares a connection, so that the library can never send it a second time.
        curl().easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    curl().easy_setopt(easy, CURLOPT_HTTPHEADER, exchange->headers);

    if (const auto route = m_routes.constFind(request.url.host().toLower()); route != m_routes.cend()) {
        const QByteArray target = route.key().toUtf8() + "::127.0.0.1:" + QByteArray::number(*route);
        exchange->connectTo = curl().slist_append(nullptr, target.constData());
        curl().easy_setopt(easy, CURLOPT_CONNECT_TO, exchange->connectTo);
        curl().easy_setopt(easy, CURLOPT_PROXY, "");
    }
    if (!m_trusted.isEmpty())
        curl().easy_setopt(easy, CURLOPT_CAINFO, m_trusted.toUtf8().constData());

    const std::weak_ptr<Exchange> weak = exchange;
    const auto timedOut = [this, weak] {
        const std::shared_ptr<Exchange> exchange = weak.lock();
        if (!exchange || exchange->done)
            return;
        exchange->failure = std::make_exception_ptr(
            NetworkError(NetworkError::Kind::timeout, QStringLiteral("The transfer timed out.")));
        end(exchange);
    };
    exchange->idle.setSingleShot(true);
    exchange->total.setSingleShot(true);
    connect(&exchange->total, &QTimer::timeout, this, timedOut);
    connect(&exchange->idle, &QTimer::timeout, this, [weak, timedOut] {
        const std::shared_ptr<Exchange> exchange = weak.lock();
        if (!exchange)
            return;
        // Activity is noted cheaply as it happens; the timer only looks back at it.
        const auto quiet =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exchange->lastActivity);
        if (quiet < exchange->request.idleTimeout)
            exchange->idle.start(exchange->request.idleTimeout - quiet);
        else
            timedOut();
    });

    if (curl().multi_add_handle(multi(), easy) != CURLM_OK)
        throw NetworkError(NetworkError::Kind::other, QStringLiteral("The transfer could not be started."));
    m_exchanges.insert(exchange->id, exchange);
    if (request.bodySource) {
        // The source tells from its own threads; the library hears it here, between its callbacks.
        request.bodySource->whenReady([this, weak] {
            QMetaObject::invokeMethod(
                this, [this, weak] { resume(weak.lock()); }, Qt::QueuedConnection);
        });
    }
    exchange->active();
    exchange->idle.start(request.idleTimeout);
    exchange->total.start(request.totalTimeout);
    emit exchangeStarted(request.url);
}
