// settings.ini as people write it, and commands that start without the addresses they need.
#include "ftpserver.h"
#include "filebytes.h"
#include "modalanswerer.h"
#include "ui/newsadder.h"
#include "publish/settings.h"
#include "windowinput.h"
#include "workdir.h"

#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void problemsShown_data();
    void problemsShown();
    void commandWithoutAddress_data();
    void commandWithoutAddress();
};

void TestSettings::values_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("remotePath");   // as read
    QTest::addColumn<QString>("problemKey");   // the key a problem is reported for, or empty
    QTest::addColumn<QString>("advice");       // how the problem says to write it

    QTest::newRow("Cyrillic path in UTF-8")
        << QByteArray("remotepath=ftp://127.0.0.1/новости/news.html\n")
        << "ftp://127.0.0.1/новости/news.html" << "" << "";
    QTest::newRow("comma makes a list")
        << QByteArray("remotepath=ftp://127.0.0.1/a,b.html\n")
        << "" << "remotepath" << "remotepath=\"ftp://127.0.0.1/a,b.html\"";
    QTest::newRow("semicolon cuts the value")
        << QByteArray("host=x\nremotepath=ftp://editor:pa;ss@127.0.0.1/news.html\n")
        << "ftp://editor:pa" << "remotepath" << "remotepath=\"ftp://editor:***@127.0.0.1/news.html\"";
    QTest::newRow("quoted comma and semicolon are read whole")
        << QByteArray("remotepath=\"ftp://editor:pa;ss@127.0.0.1/a,b.html\"\n")
        << "ftp://editor:pa;ss@127.0.0.1/a,b.html" << "" << "";
    QTest::newRow("comment lines and other keys are no problem")
        << QByteArray("; where, from; what\nremotepath=ftp://h/n.html\nother=a,b\n")
        << "ftp://h/n.html" << "" << "";
    QTest::newRow("upload address under [General]")
        << QByteArray("[General]\nremoteFTPpath=ftp://h/a;b\n")
        << "" << "remoteFTPpath" << "remoteFTPpath=\"ftp://h/a;b\"";
    QTest::newRow("keys of another group are not read")
        << QByteArray("[server]\nremotepath=ftp://h/a,b\n") << "" << "" << "";
    QTest::newRow("UTF-16 with a byte-order mark (Notepad's Unicode)")
        << "\xFF\xFE" + utf16le("host=x\r\nremotepath=ftp://127.0.0.1/новости/news.html\r\n")
        << "ftp://127.0.0.1/новости/news.html" << "" << "";
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBFremotepath=ftp://127.0.0.1/новости/news.html\n")
        << "ftp://127.0.0.1/новости/news.html" << "" << "";
}

void TestSettings::values()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, remotePath);
    QFETCH(QString, problemKey);
    QFETCH(QString, advice);

    WorkDir dir;
    QVERIFY(writeFile("settings.ini", ini));
    const Settings settings = readSettings("settings.ini");
    QCOMPARE(settings.remotePath, remotePath);
    if (problemKey.isEmpty()) {
        QCOMPARE(settings.problems, QStringList());
        return;
    }
    QCOMPARE(settings.problems.size(), 1);
    QVERIFY2(settings.problems.first().contains(" ключа " + problemKey + " "), qPrintable(settings.problems.first()));
    QVERIFY2(settings.problems.first().endsWith("\n" + advice), qPrintable(settings.problems.first()));
    // The advice, written into the file, reads the value whole.
    QVERIFY(writeFile("settings.ini", advice.toUtf8()));
    const Settings fixed = readSettings("settings.ini");
    QCOMPARE(fixed.problems, QStringList());
    QCOMPARE(problemKey == "remotepath" ? fixed.remotePath : fixed.remoteFtpPath,
             advice.section('"', 1, 1));
}

void TestSettings::problemsShown_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("remotePath");
    QTest::addColumn<QStringList>("problems");

    const QString twice = "В файле settings.ini ключ %1 задан не один раз: «%2», потом «%3». Действует последнее "
                          "значение; оставьте одну строку с ключом %1.";
    QTest::newRow("key given twice, passwords hidden")
        << QByteArray("remotepath=ftp://editor:se/cr@t:1#%й@127.0.0.1/a.html\nhost=h\n"
                      "remotepath=ftp://editor:se/cr@t:2#%й@127.0.0.1/b.html\n")
        << "ftp://editor:se/cr@t:2#%й@127.0.0.1/b.html"
        << QStringList{twice.arg("remotepath", "ftp://editor:***@127.0.0.1/a.html", "ftp://editor:***@127.0.0.1/b.html")};
    const QString comma = "В файле settings.ini значение ключа host содержит запятую: без кавычек значение читается "
                          "как список и остаётся пустым. Заключите значение в двойные кавычки:\nhost=\"a,b\"";
    const QString repeated = twice.arg("host", "a,b", "a,b");
    QTest::newRow("10 MB of the same mistake: the first few, then how many more")
        << "remotepath=ftp://h/news.html\n" + QByteArray("host=a,b\n").repeated(1200 * 1000)
        << "ftp://h/news.html"
        << QStringList{comma, comma, repeated, comma, repeated,
                       "…и ещё 2399994 (всего замечаний к файлу settings.ini: 2399999)."};
    const QString folder = "В файле settings.ini значение ключа imagefolder «%1» не годится: %2. Картинки с диска не "
                           "будут отправляться, пока оно не исправлено.";
    const QString notBeside = "нужна папка рядом со страницей, например images, а не адрес или путь от корня";
    QTest::newRow("picture folder beside the page") << QByteArray("remotepath=ftp://h/n.html\nimagefolder=pics/2026\n")
                                                    << "ftp://h/n.html" << QStringList();
    QTest::newRow("picture folder out of the page's folder")
        << QByteArray("imagefolder=pics/../../etc\n") << ""
        << QStringList{folder.arg("pics/../../etc", "«..» вывело бы картинки из папки страницы")};
    QTest::newRow("picture folder with a scheme") << QByteArray("imagefolder=https://cdn.example.org/img\n") << ""
                                                  << QStringList{folder.arg("https://cdn.example.org/img", notBeside)};
    QTest::newRow("picture folder on a Windows drive") << QByteArray("imagefolder=C:\\\\pics\n") << ""
                                                       << QStringList{folder.arg("C:\\pics", notBeside)};
    const QString feed = "В файле settings.ini %1. Лента новостей не будет записываться, пока это не исправлено.";
    const QString feedName = "значение ключа feed «%1» не годится: нужно имя файла рядом со страницей, например "
                             "news.atom, а не адрес или путь";
    const QString noPage = "задан ключ feed, но нет ключа pageurl с полным публичным адресом страницы (например "
                           "https://www.example.org/news.html): ссылки ленты должны быть полными адресами";
    QTest::newRow("feed beside the page") << QByteArray("feed=news.atom\npageurl=https://example.org/news.html\nfeeditems=1000\n")
                                          << "" << QStringList();
    for (const char *name : {"feeds/news.atom", "../news.atom", "https://example.org/news.atom"})
        QTest::newRow(name) << "feed=" + QByteArray(name) + "\npageurl=https://example.org/news.html\n" << ""
                            << QStringList{feed.arg(feedName.arg(name))};
    for (const char *page : {"", "pageurl=news.html\n", "pageurl=ftp://example.org/news.html\n"})
        QTest::newRow(qPrintable(QString("feed, pageurl \"%1\"").arg(page).trimmed()))
            << "feed=news.atom\n" + QByteArray(page) << "" << QStringList{feed.arg(noPage)};
    QTest::newRow("feeditems 0") << QByteArray("feeditems=0\n") << ""
                                 << QStringList{"В файле settings.ini значение ключа feeditems «0» не годится: нужно "
                                                "число от 1 до 1000. В ленте будут 50 последних новостей."};
}

void TestSettings::problemsShown()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, remotePath);
    QFETCH(QStringList, problems);

    WorkDir dir;
    QVERIFY(writeFile("settings.ini", ini));
    const Settings settings = readSettings("settings.ini");
    QCOMPARE(settings.remotePath, remotePath);
    QCOMPARE(settings.problems, problems);
}

void TestSettings::commandWithoutAddress_data()
{
    QTest::addColumn<QByteArray>("ini");           // null: no settings.ini at all
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expectedStart");

    const QString noFile = "Не найден файл настроек settings.ini. Программа ищет его в папке, из которой запущена: ";
    const QString noKey = "В файле настроек settings.ini (папка ";
    QTest::newRow("send, no settings.ini") << QByteArray() << "sendButton" << "remotepath" << noFile;
    QTest::newRow("backup, no settings.ini") << QByteArray() << "pushButton" << "remotepath" << noFile;
    QTest::newRow("restore, no settings.ini") << QByteArray() << "restoreButton" << "remotepath" << noFile;
    QTest::newRow("send, upload address empty")
        << QByteArray("remotepath=SERVER\nremoteFTPpath=\n") << "sendButton" << "remoteFTPpath" << noKey;
    QTest::newRow("restore, upload address missing")
        << QByteArray("remotepath=SERVER\n") << "restoreButton" << "remoteFTPpath" << noKey;
    QTest::newRow("backup, download address empty")
        << QByteArray("remotepath=\nremoteFTPpath=SERVER\n") << "pushButton" << "remotepath" << noKey;
    const QString badCaCert = "Файл сертификатов «";
    QTest::newRow("send, cacert file missing")
        << QByteArray("remotepath=SERVER\nremoteFTPpath=SERVER\ncacert=site.pem\n") << "sendButton" << "cacert" << badCaCert;
    QTest::newRow("backup, cacert file no certificate")
        << QByteArray("remotepath=SERVER\ncacert=settings.ini\n") << "pushButton" << "cacert" << badCaCert;
}

void TestSettings::commandWithoutAddress()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(QString, expectedStart);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", "<font color=yellow>page");
    if (!ini.isNull())
        QVERIFY(writeFile("settings.ini", ini.replace("SERVER", server.url("news.html").toUtf8())));
    const Settings settings = readSettings("settings.ini");
    NewsAdder window(settings.remotePath, settings.remoteFtpPath, settings.host, settings.port);
    window.caCertFile = settings.caCertFile;
    typeCredentials(window, server.user(), server.password());
    ModalAnswerer answerer;

    click(window, button.toLatin1());

    // One message, no file dialog, nothing fetched or sent.
    QCOMPARE(answerer.seen.size(), 1);
    const QString message = answerer.seen.first().text;
    QVERIFY2(message.startsWith(expectedStart), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(dir.path())) && message.contains(QRegularExpression("ключ " + key + "\\b")),
             qPrintable(message));
    QVERIFY2(message.endsWith("Ничего не загружено и не отправлено."), qPrintable(message));
    QVERIFY(!server.log().contains("RETR") && !server.log().contains("STOR"));
    QCOMPARE(server.fileContents("news.html"), QByteArray("<font color=yellow>page"));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
