#include "Platform/Net/UrlText.h"

#include <QTest>

class TestUrlText : public QObject
{
    Q_OBJECT

private slots:
    void percentEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << "mac 32"
                               << "mac%2032";
        QTest::newRow("percent") << "%"
                                 << "%25";
        QTest::newRow("already encoded") << "a%20b"
                                         << "a%2520b";
        QTest::newRow("unreserved") << "AZaz09-._~"
                                    << "AZaz09-._~";
        QTest::newRow("sub-delimiters") << "!$&'()*+,;="
                                        << "!$&'()*+,;=";
        QTest::newRow("query punctuation") << ":@/?"
                                           << ":@/?";
        QTest::newRow("not allowed") << "#[]\"<>\\^`{|}"
                                     << "%23%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D";
        QTest::newRow("controls") << QString("\t\n\x7f") << "%09%0A%7F";
        QTest::newRow("NUL") << QString(QChar(0)) << "%00";
        QTest::newRow("two-byte UTF-8") << "\u00e9"
                                        << "%C3%A9";
        QTest::newRow("four-byte UTF-8") << "\U0001F600"
                                         << "%F0%9F%98%80";
        QTest::newRow("full URL") << "https://h/api?agent_version=0&agent=mac 32"
                                  << "https://h/api?agent_version=0&agent=mac%2032";
        QTest::newRow("empty") << ""
                               << "";
    }
    void percentEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(UrlText::addingPercentEncodingForQuery(text), expected);
    }

    void urlWithString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("port");
        QTest::newRow("https with port") << "https://example.test:8443/api/v1?agent_version=0&agent=mac%2032" << true
                                         << 8443;
        QTest::newRow("encoded delimiters kept") << "https://h/api?x=a%26b%3Dc%2Bd%25&y=%3F" << true << -1;
        QTest::newRow("relative") << "api/v1?x=1" << true << -1;
        QTest::newRow("raw blank") << "https://h/api?agent=mac 32" << false << -1;
        QTest::newRow("bad escape") << "https://h/a%zz" << false << -1;
        QTest::newRow("unclosed host bracket") << "http://[::1/x" << false << -1;
        QTest::newRow("empty") << "" << false << -1;
    }
    void urlWithString()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, port);
        const auto url = UrlText::urlWithString(text);
        QCOMPARE(url.has_value(), valid);
        if (url) {
            // Exactly as written: an encoded "&" or "=" decoded on the way would change the query.
            QCOMPARE(url->toEncoded(), text.toUtf8());
            QCOMPARE(url->port(), port);
        }
    }
    void forLog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "https://cdn.example:8443/a/OrvoMac.dmg?x=1"
                               << "https://cdn.example:8443/a/OrvoMac.dmg?x=1";
        QTest::newRow("user and password") << "https://joe:s3cr%40t@proxy.example:3128/OrvoMac.dmg"
                                           << "https://***@proxy.example:3128/OrvoMac.dmg";
        QTest::newRow("user only") << "https://joe@cdn.example"
                                   << "https://***@cdn.example";
        QTest::newRow("password holding @") << "https://a:b@c@cdn.example/x"
                                            << "https://***@cdn.example/x";
        QTest::newRow("@ after the host stays") << "https://cdn.example/a@b?c=d@e#f@g"
                                                << "https://cdn.example/a@b?c=d@e#f@g";
        QTest::newRow("not a URL") << "joe:pw@host"
                                   << "joe:pw@host";
        QTest::newRow("controls escaped") << "https://u:p@h/a\nb\x1b"
                                          << "https://***@h/a\\nb\\x1b";
    }
    void forLog()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(UrlText::forLog(text), shown);
        if (const auto url = UrlText::urlWithString(text)) {
            QCOMPARE(UrlText::forLog(url), shown);
        }
    }
};

QTEST_GUILESS_MAIN(TestUrlText)
#include "tst_urltext.moc"
