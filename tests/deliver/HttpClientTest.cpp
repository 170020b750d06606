#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "settings/TextUtil.h"
#include "support/HttpRig.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public testing::Test, public test::HttpRig {
protected:
    // The texts shown, each checked to carry the error caption and icon.
    std::vector<std::u16string> Messages() const {
        std::vector<std::u16string> texts;
        for (const auto& box : m_boxes.Boxes()) {
            EXPECT_EQ(box.strCaption, u"エラー");
            EXPECT_EQ(box.nFlags, mb::kIconHand);
            texts.push_back(box.strText);
        }
        return texts;
    }
    bool Plain(const std::u16string& strUrl, std::u16string& strBody, const std::u16string& strProxy = u"",
               bool bBypassLocal = false) {
        std::u16string strLocation;
        return m_http.Fetch(strUrl, true, strProxy, bBypassLocal, u"", u"", strBody, strLocation);
    }
    bool WithHeaders(const std::u16string& strUrl, std::u16string& strBody, std::u16string& strLocation) {
        return m_http.Fetch(strUrl, true, u"", false, u"X-CS-INFO: %s\r\n", u"11/3", strBody, strLocation);
    }
};

// The header request wants the redirect itself; the plain fetch follows it, as opening a URL does.
TEST_F(HttpClientTest, OnlyThePlainFetchFollowsRedirects) {
    std::atomic<int> nFollowed{0};
    std::string strInfo, strAgent;
    m_server.Server().Get("/loc", [&](const httplib::Request& request, httplib::Response& response) {
        strInfo = request.get_header_value("X-CS-INFO");
        strAgent = request.get_header_value("User-Agent");
        response.status = 302;
        response.set_header("Location", "/next?pos=N35.39.29.157E139.44.58.500");
        response.set_content("moved", "text/plain");
    });
    m_server.Server().Get("/next", [&](const httplib::Request&, httplib::Response& response) {
        ++nFollowed;
        response.set_content("followed", "text/plain");
    });
    m_server.Start();

    std::u16string strBody, strLocation;
    ASSERT_TRUE(WithHeaders(m_server.WideUrl("/loc"), strBody, strLocation));
    EXPECT_EQ(strLocation, u"/next?pos=N35.39.29.157E139.44.58.500");  // raw, not made absolute
    EXPECT_EQ(strBody, u"moved");
    EXPECT_EQ(nFollowed.load(), 0);
    EXPECT_EQ(strInfo, "11/3");
    EXPECT_EQ(strAgent, "vantrel");

    std::u16string strPlain;
    ASSERT_TRUE(Plain(m_server.WideUrl("/loc"), strPlain));
    EXPECT_EQ(strPlain, u"followed");
    EXPECT_EQ(nFollowed.load(), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HttpClientTest, AnswerWithoutLocationFailsAlthoughTheBodyWasRead) {
    m_server.Server().Get("/loc", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("pos=N1.2.3.4E5.6.7.8", "text/plain");
    });
    m_server.Start();

    std::u16string strBody, strLocation = u"untouched";
    EXPECT_FALSE(WithHeaders(m_server.WideUrl("/loc"), strBody, strLocation));
    EXPECT_EQ(strBody, u"pos=N1.2.3.4E5.6.7.8");
    EXPECT_EQ(strLocation, u"untouched");
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"HttpQueryInfo() Failed. (Wininet Error:8)"});
}

// Both modes read the body in chunks of at most 1024 bytes; a long one must arrive whole.
TEST_F(HttpClientTest, LongBodyIsJoinedFromChunksInBothModes) {
    std::string strLong;
    for (int i = 0; strLong.size() < 5000; ++i) strLong += std::to_string(i) + ";";
    m_server.Server().Get("/long", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/elsewhere");
        response.set_content(strLong, "text/plain");
    });
    m_server.Server().Get("/elsewhere", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(strLong, "text/plain");
    });
    m_server.Start();

    std::u16string strPlain, strHeaders, strLocation;
    ASSERT_TRUE(Plain(m_server.WideUrl("/long"), strPlain));
    ASSERT_TRUE(WithHeaders(m_server.WideUrl("/long"), strHeaders, strLocation));
    EXPECT_EQ(strPlain, Utf8ToUtf16(strLong));
    EXPECT_EQ(strHeaders, Utf8ToUtf16(strLong));
}

// A body that breaks off after its headers fails the read, not the request: the header request
// still succeeds on its Location, and otherwise the read's own text is the one shown.
TEST_F(HttpClientTest, BodyBreakingOffFailsOnlyTheRead) {
    m_server.Server().Get("/(moved|plain)", [](const httplib::Request& request, httplib::Response& response) {
        if (request.path == "/moved") {
            response.status = 302;
            response.set_header("Location", "/next?pos=N1.2.3.4E5.6.7.8");
        }
        response.set_content_provider(1000, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            return false;  // the connection closes 990 bytes short
        });
    });
    m_server.Start();

    std::u16string strBody, strLocation;
    EXPECT_TRUE(WithHeaders(m_server.WideUrl("/moved"), strBody, strLocation));
    EXPECT_EQ(strLocation, u"/next?pos=N1.2.3.4E5.6.7.8");
    EXPECT_FALSE(WithHeaders(m_server.WideUrl("/plain"), strBody, strLocation));
    EXPECT_FALSE(Plain(m_server.WideUrl("/plain"), strBody));
    // 18 = CURLE_PARTIAL_FILE
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{
                              u"InternetReadFile() Failed. (Wininet Error:18)",
                              u"InternetReadFile() Failed. (Wininet Error:18)[hostname=" + m_server.WideUrl("/plain") + u"]",
                          }));
}

// The worker's limit bounds opening the URL, up to the answer's headers; the body is then read
// under the session's receive limit, so a slow body is read whole instead of timing out.
TEST_F(HttpClientTest, SlowBodyAfterTheHeadersIsNoTimeOut) {
    m_server.Server().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [](std::size_t nOffset, httplib::DataSink& sink) {
            if (nOffset >= 40) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(150ms);
            sink.write("0123456789", 10);
            return true;
        });
    });
    m_server.Start();
    m_http.SetWorkerLimits(200, 20);

    std::u16string strBody;
    EXPECT_TRUE(Plain(m_server.WideUrl("/slow"), strBody));
    EXPECT_EQ(strBody, u"0123456789012345678901234567890123456789");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(HttpClientTest, HangingServerEndsThePlainFetchAtTheLimit) {
    std::mutex mutex;
    std::condition_variable released;
    bool bRelease = false;
    m_server.Server().Get("/hang", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex);
        released.wait_for(lock, 10s, [&] { return bRelease; });
    });
    m_server.Start();
    m_http.SetWorkerLimits(300, 20);

    const auto start = std::chrono::steady_clock::now();
    std::u16string strBody;
    EXPECT_FALSE(Plain(m_server.WideUrl("/hang"), strBody));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard lock(mutex);
        bRelease = true;
    }
    released.notify_all();
    m_server.Stop();  // the handler waits on this body's locals: it must end before they do

    EXPECT_GE(elapsed, 300ms);
    EXPECT_LT(elapsed, 1500ms);  // the limit plus at most the grace wait, not the 30 s of the session
    // 42 = CURLE_ABORTED_BY_CALLBACK: the worker's call ended by closing its session.
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"InternetOpenUrl() Failed. WorkerThread Operation Timt out. "
                                                      u"(LastError:42)[hostname=" + m_server.WideUrl("/hang") + u"]"});
}

TEST_F(HttpClientTest, UnreachablePortNamesTheFailingCallWithTheCurlCode) {
    m_server.Start();
    m_server.Stop();  // its port is now closed
    const std::u16string strUrl = m_server.WideUrl("/x?y=1");
    std::u16string strBody, strLocation;
    EXPECT_FALSE(Plain(strUrl, strBody));
    EXPECT_FALSE(WithHeaders(strUrl, strBody, strLocation));
    // 7 = CURLE_COULDNT_CONNECT; the hostname slot carries the whole URL.
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{
                              u"InternetOpenUrl() Failed. (Wininet Error:7)[hostname=" + strUrl + u"]",
                              u"HttpSendRequest() Failed. (Wininet Error:7)\nHeader:X-CS-INFO: 11/3\r\n\nHeaderLength:17",
                          }));
}

TEST_F(HttpClientTest, UncrackableUrlFailsTheHeaderRequest) {
    std::u16string strBody, strLocation;
    EXPECT_FALSE(WithHeaders(u"no scheme here", strBody, strLocation));
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"ParseUrl() Failed. (Wininet Error:3)"});
}

class HttpProxyTest : public HttpClientTest {
protected:
    void SetUp() override {
        m_proxy.Server().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            m_proxied.push_back(request.target);
            response.set_content("via proxy", "text/plain");
        });
        m_proxy.Start();
        m_server.Server().Get("/direct", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("direct", "text/plain");
        });
        m_server.Start();
    }
    std::vector<std::string> Proxied() {
        std::lock_guard lock(m_mutex);
        return m_proxied;
    }
    std::u16string Proxy() const { return Utf8ToUtf16("127.0.0.1:" + std::to_string(m_proxy.Port())); }

    test::LoopbackHttpServer m_proxy;
    std::mutex m_mutex;
    std::vector<std::string> m_proxied;
};

TEST_F(HttpProxyTest, ProxyReceivesTheAbsoluteFormRequest) {
    std::u16string strBody;
    ASSERT_TRUE(Plain(u"http://example.invalid/path?q=1", strBody, Proxy()));
    EXPECT_EQ(strBody, u"via proxy");
    EXPECT_EQ(Proxied(), std::vector<std::string>{"http://example.invalid/path?q=1"});
}

// "<local>" sends names without a dot around the proxy; without it they go through the proxy too.
TEST_F(HttpProxyTest, LocalBypassSendsDotlessNamesDirect) {
    const std::string strLocal = "http://localhost:" + std::to_string(m_server.Port()) + "/direct";
    std::u16string strBypassed, strProxied;
    ASSERT_TRUE(Plain(Utf8ToUtf16(strLocal), strBypassed, Proxy(), true));
    ASSERT_TRUE(Plain(Utf8ToUtf16(strLocal), strProxied, Proxy(), false));
    EXPECT_EQ(strBypassed, u"direct");
    EXPECT_EQ(strProxied, u"via proxy");
    EXPECT_EQ(Proxied(), std::vector<std::string>{strLocal});
}

// Legend: URL -> scheme, host, user, password, path, extra, port (or a failure).
TEST_F(HttpClientTest, ParseUrlCracksAndDecodes) {
    struct Case {
        std::u16string strUrl;
        bool bOk;
        UrlParts expected;
    };
    const Case cases[] = {
        {u"http://host/a%20b/c?x=%7E1#top", true, {u"http", u"host", u"", u"", u"/a b/c", u"?x=~1#top", 80}},
        {u"http://user:pa%3Ass@10.0.0.1:8080/", true, {u"http", u"10.0.0.1", u"user", u"pa:ss", u"/", u"", 8080}},
        {u"https://secure.example/p", true, {u"https", u"secure.example", u"", u"", u"/p", u"", 443}},
        {u"http://host/" + std::u16string(600, u'a'), false, {}},
        {u"not a url", false, {}},
    };
    for (const Case& c : cases) {
        UrlParts parts;
        std::uint32_t nError = 0;
        ASSERT_EQ(ParseUrl(*m_pTransport, c.strUrl, parts, nError), c.bOk) << Utf16ToUtf8(c.strUrl);
        if (!c.bOk) continue;
        EXPECT_EQ(parts.strScheme, c.expected.strScheme);
        EXPECT_EQ(parts.strHost, c.expected.strHost);
        EXPECT_EQ(parts.strUser, c.expected.strUser);
        EXPECT_EQ(parts.strPassword, c.expected.strPassword);
        EXPECT_EQ(parts.strPath, c.expected.strPath);
        EXPECT_EQ(parts.strExtra, c.expected.strExtra);
        EXPECT_EQ(parts.nPort, c.expected.nPort);
    }
}

}  // namespace
}  // namespace vantrel
