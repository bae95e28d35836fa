// Sends against servers that fail while the page is being replaced or refuse to rename onto it, or
// where another editor publishes at the same time: the live page is the old one or the new one,
// whole, no editor's item is lost, and a send logs in once.
#include "filebytes.h"
#include "transfer/filemode.h"
#include "transfer/remoteaddress.h"
#include "transfer/servercommands.h"
#include "ftpsserver.h"
#include "messages.h"
#include "newspages.h"
#include "page/publisheditems.h"
#include "scripteduser.h"
#include "sftpserver.h"
#include "workdir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

static const QByteArray Marker("<font color=yellow>");

// A page large enough for "in the middle of the upload" to mean something.
static QByteArray largePage()
{
    return "<html><body>" + Marker + "\n" + QByteArray(2 * 1024 * 1024, 'x') + "\n</body></html>";
}

static QByteArray withItem(QByteArray page, const QByteArray &item = WorkedItem)
{
    return page.insert(page.indexOf(Marker) + Marker.size(), item);
}

// Everything in the server's folder, hidden files too: temporary and set-aside copies show up here.
// A row named "correction…" corrects the page's item to this instead of sending a new one.
static const QByteArray FixedItem("\n \nfixed<br>\n \n<br>05/12/2026 18:48<br><br>");

static bool correcting()
{
    return QByteArray(QTest::currentDataTag()).startsWith("correction");
}

// The usual item sent, or the page's item corrected.
static void changePage(ScriptedPublisher &desk, const QByteArray &page)
{
    if (correcting())
        desk.publisher.correct(publishedItems(page).items.value(0), "fixed", UsualDate);
    else
        desk.sendUsualItem();
}

static QStringList filesOn(const TestServer &server, const QString &folder = ".")
{
    return QDir(QDir(server.root()).filePath(folder)).entryList(QDir::Files | QDir::Hidden);
}

// A visitor reading the live page over and over while a send runs.
class PageReader
{
public:
    PageReader(const QString &path, const QList<QByteArray> &whole)
        : m_thread([this, path, whole] {
            while (!m_stop) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    ++missing;
                else if (!whole.contains(file.readAll()))
                    ++partial;
                ++reads;
            }
        })
    {
    }
    ~PageReader() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<int> reads{0}, partial{0}, missing{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class TestReplace : public QObject
{
    Q_OBJECT

private slots:
    void pageWholeOrUntouched_data();
    void pageWholeOrUntouched();
    void anotherEditorPublishes_data();
    void anotherEditorPublishes();
    void pageModeKept_data();
    void pageModeKept();
    void modeAsServersShowIt_data();
    void modeAsServersShowIt();
    void refusedAddresses_data();
    void refusedAddresses();
};

void TestReplace::pageWholeOrUntouched_data()
{
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<bool>("published");
    QTest::addColumn<QString>("words");       // in the failure message
    QTest::addColumn<int>("missingAllowed");  // commands after which the server found no page

    QTest::newRow("ordinary server") << QStringList() << true << "" << 0;
    // The page is away only between the two renames: while the second one's RNFR and RNTO run.
    QTest::newRow("rename onto the page refused") << QStringList{"--refuse-rename-over"} << true << "" << 2;
    QTest::newRow("connection lost mid-upload") << QStringList{"--drop-uploads-midway", "1"} << false << "" << 0;
    QTest::newRow("server keeps only a part") << QStringList{"--truncate-uploads", "1"} << false << "байт" << 0;
    QTest::newRow("correction, rename onto the page refused") << QStringList{"--refuse-rename-over"} << true << "" << 2;
    QTest::newRow("correction, connection lost mid-upload") << QStringList{"--drop-uploads-midway", "1"} << false << "" << 0;
    // The renames counted: onto the page (refused), the page aside, the new one in, the old one back.
    const QStringList aside{"--refuse-rename-over"};
    QTest::newRow("set aside, renaming in refused") << aside + QStringList{"--refuse-rename", "3"} << false << "" << 4;
    // Put back on a fresh connection.
    QTest::newRow("set aside, server silent at renaming in")
        << aside + QStringList{"--stall-rename", "3"} << false << StoppedAnswering << 8;
    QTest::newRow("set aside, putting back refused too")
        << aside + QStringList{"--refuse-rename", "3,4"} << false << "нет по её адресу" << 99;
    QTest::newRow("correction, set aside, putting back refused too")
        << aside + QStringList{"--refuse-rename", "3,4"} << false << "нет по её адресу" << 99;
}

void TestReplace::pageWholeOrUntouched()
{
    QFETCH(QStringList, serverArgs);
    QFETCH(bool, published);
    QFETCH(QString, words);
    QFETCH(int, missingAllowed);

    WorkDir dir;
    FtpServer server(serverArgs + QStringList{"--watch", "news.html"});
    QVERIFY(server.start());
    const QByteArray page = correcting() ? withItem(largePage()) : largePage();
    const QByteArray changed = correcting() ? withItem(largePage(), FixedItem) : withItem(page);
    server.putFile("news.html", page);
    ServerAccess access = accessTo(server);
    access.idleTimeout = 3000;
    ScriptedPublisher desk(access);
    PageReader visitor(QDir(server.root()).filePath("news.html"), {page, changed});

    changePage(desk, page);
    visitor.stop();

    QVERIFY2(sameMessages(desk.user.seen, {published ? (correcting() ? Corrected : Uploaded) : UploadFailed}),
             qPrintable(desk.user.seen.join(" | ")));
    QVERIFY2(desk.user.seen.first().contains(words), qPrintable(desk.user.seen.first()));
    // Where the page could not be put back, the message names the file that holds it.
    const QString holder = filesOn(server).value(0);
    QVERIFY2(holder == "news.html" || desk.user.seen.first().contains(holder), qPrintable(holder));
    QVERIFY(server.fileContents(holder) == (published ? changed : page));
    QCOMPARE(filesOn(server), QStringList{holder});
    QVERIFY(!QDir(server.root()).exists(".news.html.newsadder-lock"));
    QVERIFY(visitor.reads > 0);
    QCOMPARE(int(visitor.partial), 0);
    const QByteArray log = server.log();
    QVERIFY2(log.count("WATCH: news.html missing") <= missingAllowed, log.mid(log.indexOf("WATCH"), 600).constData());
    QCOMPARE(server.commandCount("DELE") > 0, !serverArgs.isEmpty());
    // One connection and one login for the whole send.
    if (published) {
        QCOMPARE(server.log().count("FTP session opened (connect)"), 1);
        QCOMPARE(server.commandCount("USER"), 1);
    }
}

void TestReplace::anotherEditorPublishes_data()
{
    QTest::addColumn<QString>("changedAfter");  // downloads after which the other editor sends
    QTest::addColumn<bool>("published");
    QTest::addColumn<int>("uploads");
    QTest::addColumn<QString>("downloadFrom");  // an address of its own for the same page, %1: port
    QTest::addColumn<bool>("tls");              // explicit TLS, the session reused on every data connection
    QTest::addColumn<QString>("otherLock");     // the other editor's lock folder when the send starts

    // The other editor sends without a lock: the size and time check notices.
    QTest::newRow("between our download and our upload") << "1" << true << 2 << "" << false << "";
    QTest::newRow("before each of three tries") << "1,2,3" << false << 3 << "" << false << "";
    // Our correction is made again on the page as the other editor left it.
    QTest::newRow("correction between our download and our upload") << "1" << true << 2 << "" << false << "";
    QTest::newRow("page downloaded through another address")
        << "1" << true << 2 << "ftp://editor:secret@127.0.0.1:%1/news.html" << false << "";
    // The new try downloads again after an upload on the same connection.
    QTest::newRow("over TLS") << "1" << true << 2 << "" << true << "";
    // The other editor's send holds the lock: ours waits for it, or gives up and sends nothing.
    QTest::newRow("other send ends while we wait") << "" << true << 1 << "" << false << "released";
    QTest::newRow("other send outlasts the wait") << "" << false << 0 << "" << false << "held";
    // Our lock is gone before our success is told: theirs goes through while our message is open.
    QTest::newRow("other sends while our message is open") << "" << true << 2 << "" << false << "after ours";
    QTest::newRow("lock left behind long ago") << "" << true << 1 << "" << false << "stale";
}

void TestReplace::anotherEditorPublishes()
{
    QFETCH(QString, changedAfter);
    QFETCH(bool, published);
    QFETCH(int, uploads);
    QFETCH(QString, downloadFrom);
    QFETCH(bool, tls);
    QFETCH(QString, otherLock);

    WorkDir dir;
    const QStringList args{"--change-after-downloads", changedAfter, "--require-session-reuse"};
    FtpsServer tlsServer(FtpsServer::Explicit, args);
    FtpServer plainServer(args.mid(0, 2));
    FtpServer &server = tls ? tlsServer : plainServer;
    QVERIFY(server.start());
    const QByteArray start = correcting() ? withItem(Page) : Page;
    server.putFile("news.html", start);
    const QByteArray othersItem = "<p>another editor's item " + changedAfter.toLatin1() + "</p>";
    const QString lock = QDir(server.root()).filePath(".news.html.newsadder-lock");
    if (otherLock == "released" || otherLock == "held" || otherLock == "stale")
        QVERIFY(QDir().mkdir(lock));
    if (otherLock == "stale")
        QCOMPARE(QProcess::execute("touch", {"-d", "10 minutes ago", lock}), 0);
    if (otherLock == "released") {
        QTimer::singleShot(1000, [&] {
            server.putFile("news.html", withItem(Page, othersItem));
            QDir().rmdir(lock);
        });
    }
    ServerAccess access = accessTo(server);
    if (tls)
        access.caCertFile = tlsServer.certificatePath();
    access.lockWait = otherLock == "held" || otherLock == "after ours" ? 1500 : 20000;
    if (!downloadFrom.isEmpty())
        access.downloadAddress = downloadFrom.arg(server.port());
    ScriptedPublisher desk(access);
    ScriptedPublisher other(access);
    other.user.answer(true);  // the same item again
    if (otherLock == "after ours") {
        desk.user.whileShown = [&](const QString &text) {
            if (text == Uploaded)
                other.sendUsualItem();
        };
    }

    changePage(desk, start);

    const QString done = correcting() ? Corrected : Uploaded;
    const QString expected = otherLock == "held" ? SomeoneElsePublishing : published ? done : UploadFailed;
    QVERIFY2(sameMessages(desk.user.seen, {expected}), qPrintable(desk.user.seen.join(" | ")));
    const QByteArray onServer = server.fileContents("news.html");
    QByteArray others = start;
    for (const QString &download : changedAfter.split(',', Qt::SkipEmptyParts))
        others = withItem(others, "<p>another editor's item " + download.toLatin1() + "</p>");
    if (otherLock == "released")
        others = withItem(others, othersItem);
    if (otherLock == "after ours") {
        QCOMPARE(other.user.seen, (QStringList{RepeatQuestion, Uploaded}));
        others = withItem(others);
    }
    const QByteArray ours = correcting() ? QByteArray(others).replace(WorkedItem, FixedItem) : withItem(others);
    QCOMPARE(onServer, published ? ours : others);
    QCOMPARE(server.commandCount("STOR"), uploads);
    QCOMPARE(filesOn(server), QStringList{"news.html"});
    // Our lock is gone; another's stays.
    QCOMPARE(QDir(lock).exists(), otherLock == "held");
    // The automatic backup is the page as the send first found it, once it had the lock.
    QCOMPARE(backupsIn(dir).size(), otherLock == "held" ? 0 : otherLock == "after ours" ? 2 : 1);
    if (otherLock != "held")
        QCOMPARE(readFile(backupsIn(dir).first()), otherLock == "released" ? others : start);
}

void TestReplace::pageModeKept_data()
{
    QTest::addColumn<bool>("overSsh");
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<int>("mode");  // the page's, before and after
    QTest::addColumn<bool>("restore");
    QTest::addColumn<int>("commands");     // FTP commands the send takes, 0: not counted
    QTest::addColumn<int>("connections");  // data connections among them

    // The server makes every new file 0600, as vsftpd does by default.
    const QStringList strict{"--umask", "077"};
    for (const bool overSsh : {false, true}) {
        const char *name = overSsh ? "SFTP" : "FTP";
        // USER PASS PWD MKD, OPTS MLST (the mode with the size and time), EPSV TYPE RETR, EPSV STOR,
        // MLST of both files, SITE CHMOD, RNFR RNTO, RMD QUIT.
        QTest::addRow("%s, 0644", name) << overSsh << strict << 0644 << false << (overSsh ? 0 : 18) << 2;
        QTest::addRow("%s, 0664, restore", name) << overSsh << strict << 0664 << true << 0 << 0;
        // Nothing to set the mode with: the page is written over in place.
        QTest::addRow("%s, modes not changeable", name) << overSsh << strict + QStringList{"--no-chmod"} << 0644 << false
                                                        << 0 << 0;
    }
    // The mode without OPTS MLST; no SITE CHMOD where the new file has it already.
    QTest::newRow("FTP, mode in MLST") << false << strict + QStringList{"--mlst-mode"} << 0604 << false << 18 << 2;
    QTest::newRow("FTP, same mode") << false << QStringList() << 0644 << false << 17 << 2;
    QTest::newRow("FTP, rename onto the page refused") << false << strict + QStringList{"--refuse-rename-over"} << 0664
                                                       << false << 0 << 0;
    // As vsftpd: SIZE and MDTM before the download, a LIST for sizes and modes and MDTM after the upload.
    QTest::newRow("FTP without MLST") << false << strict + QStringList{"--no-mlst"} << 0644 << false << 22 << 3;
    QTest::newRow("FTP, OPTS MLST refused") << false << strict + QStringList{"--no-mlst-options"} << 0644 << false
                                            << 21 << 3;
    // Stock pyftpdlib takes LIST -a alone only: LIST -a www refused, then LIST www.
    QTest::newRow("FTP without MLST, the page in a folder") << false << strict + QStringList{"--no-mlst"} << 0644
                                                            << false << 24 << 4;
}

void TestReplace::pageModeKept()
{
    QFETCH(bool, overSsh);
    QFETCH(QStringList, serverArgs);
    QFETCH(int, mode);
    QFETCH(bool, restore);
    QFETCH(int, commands);
    QFETCH(int, connections);
    const QString page = QByteArray(QTest::currentDataTag()).contains("in a folder") ? "www/news.html" : "news.html";

    WorkDir dir;
    std::unique_ptr<TestServer> server;
    if (overSsh)
        server = std::make_unique<SftpServer>(serverArgs);
    else
        server = std::make_unique<FtpServer>(serverArgs);
    QVERIFY(server->start());
    if (overSsh)
        QVERIFY(writeFile("known_hosts", static_cast<SftpServer &>(*server).knownHostsLine().toUtf8() + '\n'));
    QVERIFY(QDir(server->root()).mkpath("www"));
    server->putFile(page, Page);
    server->setFileMode(page, mode);
    QVERIFY(writeFile("chosen.bak", "restored page"));
    ServerAccess access = accessTo(*server);
    access.downloadAddress = access.uploadAddress = server->url(page);
    ScriptedPublisher desk(access);
    if (restore) {
        desk.user.chooseFile(dir.filePath("chosen.bak"));
        desk.user.answer(true);
        desk.publisher.restore();
    } else {
        desk.sendUsualItem();
    }

    const QStringList messages = restore ? QStringList{Caption, RestoreQuestion, Uploaded} : QStringList{Uploaded};
    QVERIFY2(sameMessages(desk.user.seen, messages), qPrintable(desk.user.seen.join(" | ")));
    QCOMPARE(server->fileContents(page), restore ? QByteArray("restored page") : withItem(Page));
    QCOMPARE(QString::number(server->fileMode(page), 8), QString::number(mode, 8));
    QCOMPARE(filesOn(*server, QFileInfo(page).path()), QStringList{"news.html"});
    const int logins = overSsh ? static_cast<SftpServer &>(*server).logCount("login editor accepted")
                               : static_cast<FtpServer &>(*server).commandCount("USER");
    QCOMPARE(logins, 1);
    if (commands > 0) {
        const QStringList sent = static_cast<FtpServer &>(*server).commands();
        QVERIFY2(sent.size() == commands, qPrintable(sent.join(' ')));
        QCOMPARE(sent.count("EPSV") + sent.count("PASV"), connections);
    }
}

void TestReplace::modeAsServersShowIt_data()
{
    QTest::addColumn<QString>("text");  // LIST or SFTP listing lines, or an MLST facts line
    QTest::addColumn<int>("mode");      // of news.html
    QTest::addColumn<bool>("listed");   // whether news.html counts as taken, so never written over

    QTest::newRow("vsftpd") << "-rw-r--r--    1 1000     1000        17 Dec 08 01:32 news.html\r\n" << 0644 << true;
    QTest::newRow("OpenSSH, a year") << "-rw-rw-r--    1 web      web          5 Dec  8  2025 news.html" << 0664 << true;
    QTest::newRow("among others")
        << "drwxr-xr-x 2 a b 4096 Dec 8 01:32 img\n-rw-r--r-- 1 a b 9 Dec 8 01:32 old-news.html\n"
           "-rw------- 1 a b 9 Dec 8 01:32 news.html\n" << 0600 << true;
    QTest::newRow("set-group-id and sticky") << "-rwxr-sr-T 1 a b 1 Dec 8 01:32 news.html" << 03754 << true;
    QTest::newRow("a folder of that name") << "drwxr-xr-x 2 a b 4096 Dec 8 01:32 news.html" << -1 << true;
    QTest::newRow("a link of that name") << "lrwxrwxrwx 1 a b 6 Dec 8 01:32 news.html -> x.html" << -1 << true;
    QTest::newRow("a name ending in it") << "-rw-r--r-- 1 a b 1 Dec 8 01:32 my news.html" << -1 << true;
    QTest::newRow("not listed") << "-rw-r--r-- 1 a b 1 Dec 8 01:32 news.html.bak\n" << NotListed << false;
    QTest::newRow("MLST, proftpd") << "type=file;modify=20261208013200;size=17;UNIX.mode=0644;UNIX.owner=1000; news.html"
                                   << 0644 << true;
    QTest::newRow("MLST, pyftpdlib") << " type=file;size=17;unix.mode=0o664; /news.html" << 0664 << true;
    QTest::newRow("MLST without a mode") << "type=file;size=17;modify=20261208013200; news.html" << -1 << true;
    QTest::newRow("MLSD, listed twice, no type") << "size=17; news.html\r\ntype=file;size=17; news.html\r\n" << -1 << true;
    QTest::newRow("NLST") << "index.html\r\nnews.html\r\n" << -1 << true;
    QTest::newRow("NLST with the folder") << "www/index.html\r\nwww/news.html\r\n" << -1 << true;
    QTest::newRow("a link to it") << "lrwxrwxrwx 1 a b 9 Dec 8 01:32 latest -> news.html" << -1 << true;
    QTest::newRow("Cyrillic names") << "-rw-r--r-- 1 a b 1 Dec 8 01:32 новости.html\nnews.html.новая" << NotListed
                                    << false;
}

void TestReplace::modeAsServersShowIt()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(bool, listed);

    QCOMPARE(nameInListing(text.toUtf8(), "news.html"), listed);
    const bool facts = text.contains(";");
    QCOMPARE(facts ? modeInFacts(text) : modeInListing(text.toUtf8(), "news.html"), mode);
    if (mode >= 0)
        QCOMPARE(chmodCommand(*schemeInfo("ftp"), "news.html", mode), "SITE CHMOD " + QString::number(mode, 8) + " news.html");
}

void TestReplace::refusedAddresses_data()
{
    QTest::addColumn<QString>("download");  // %1: the server's port, %2: the working directory
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("shown");     // what the message says of the address

    const QString good = "ftp://127.0.0.1:%1/news.html";
    QTest::newRow("port above 65535") << "ftp://127.0.0.1:99999/news.html" << good << DownloadFailed << "99999";
    QTest::newRow("port above 65535, IPv6 host") << "ftp://[::1]:99999/news.html" << good << DownloadFailed << "«99999»";
    QTest::newRow("port 0") << good << "ftp://127.0.0.1:0/news.html" << UploadFailed << "«0»";
    QTest::newRow("fragment") << good << "ftp://127.0.0.1:%1/news#2.html" << UploadFailed << "news#2.html";
    QTest::newRow("trailing space") << good << "ftp://127.0.0.1:%1/news.html " << UploadFailed << "news.html »";
    QTest::newRow("leading space") << " " + good << good << DownloadFailed << "« ftp://";
    QTest::newRow("query") << good + "?x=1" << good << DownloadFailed << "news.html?x=1";
    QTest::newRow("no file name") << good << "ftp://127.0.0.1:%1/" << UploadFailed << "%1/»";
    QTest::newRow("local file") << "file://%2/page.html" << good << DownloadFailed << "file://";
    QTest::newRow("scheme not spoken") << good << "scp://127.0.0.1:%1/news.html" << UploadFailed
        << "«scp» не поддерживается, годятся только ftp, ftpes, ftps, sftp, http, https";
    QTest::newRow("password left out") << good << "ftp://editor:topsecret@127.0.0.1:%1/news.html#" << UploadFailed
        << "ftp://editor@127.0.0.1:";
}

// Every command refuses before it asks for a file, reads, writes or connects.
void TestReplace::refusedAddresses()
{
    QFETCH(QString, download);
    QFETCH(QString, upload);
    QFETCH(QString, prefix);
    QFETCH(QString, shown);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", Page);
    QVERIFY(writeFile("page.html", "a local file"));
    const auto filled = [&](const QString &address) { return QString(address).arg(server.port()).arg(dir.path()); };
    ScriptedPublisher desk(ServerAccess{filled(download), filled(upload), {}, server.user(), server.password()});

    // A backup needs only the download address, so a bad upload address leaves it alone.
    int refusing = 0;
    for (const QString &command : {"send", "backup", "restore"}) {
        if (prefix == DownloadFailed || command != "backup") {
            command == "send" ? desk.sendUsualItem()
                              : command == "backup" ? desk.publisher.backup() : desk.publisher.restore();
            ++refusing;
        }
    }

    QCOMPARE(desk.user.seen.size(), refusing);
    for (const QString &text : desk.user.seen) {
        QVERIFY2(text.startsWith(prefix) && text.contains(filled(shown)), qPrintable(text));
        QVERIFY2(!text.contains("topsecret"), qPrintable(text));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"page.html"});
    QCOMPARE(readFile("page.html"), QByteArray("a local file"));
    QVERIFY(!server.log().contains("FTP session opened"));
}

QTEST_MAIN(TestReplace)
#include "tst_replace.moc"
