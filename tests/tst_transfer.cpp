#include "filebytes.h"
#include "filesizelimit.h"
#include "ftpserver.h"
#include "messages.h"
#include "ordinaryuser.h"
#include "scripteduser.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

static QByteArray everyByteValue()
{
    return allByteValues() + "\r\n<font color=yellow>\r\n" + allByteValues();
}

// A download into the working copy or a backup, under target's name.
static PublishResult fetch(Publisher &publisher, const QString &target, bool intoBackup)
{
    if (intoBackup)
        return publisher.fetchBackup(target);
    publisher.setWorkingCopy(target);
    return publisher.fetchWorkingCopy();
}

static bool sawStore(const FtpServer &server)
{
    return server.log().contains("<- STOR");
}

class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    void downloadSucceeds_data();
    void downloadSucceeds();
    void downloadUsesCredentialsOfItsAddress();
    void downloadFails_data();
    void downloadFails();
    void downloadCannotSave_data();
    void downloadCannotSave();
    void downloadOntoFullDisk_data();
    void downloadOntoFullDisk();
    void uploadSucceeds();
    void uploadFails_data();
    void uploadFails();
    void uploadCannotRead_data();
    void uploadCannotRead();
    void uploadTakesFieldsNotAddressCredentials();
    void credentialsAsTyped_data();
    void credentialsAsTyped();
};

void TestTransfer::downloadSucceeds_data()
{
    QTest::addColumn<bool>("intoBackup");
    QTest::addColumn<QByteArray>("onServer");

    QTest::newRow("working copy, every byte value") << false << everyByteValue();
    QTest::newRow("backup, every byte value") << true << everyByteValue();
    QTest::newRow("working copy, empty file") << false << QByteArray();
    QTest::newRow("backup, empty file") << true << QByteArray();
}

void TestTransfer::downloadSucceeds()
{
    QFETCH(bool, intoBackup);
    QFETCH(QByteArray, onServer);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", onServer);
    ScriptedPublisher desk(server, false);
    QString target = intoBackup ? "chosen.bak" : "news.html";
    QVERIFY(writeFile(target, "older and longer contents than the server's"));
    
    QVERIFY(fetch(desk.publisher, target, intoBackup).succeeded());

    QCOMPARE(desk.user.seen, QStringList());
    QCOMPARE(readFile(target), onServer);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{target});
}

void TestTransfer::downloadUsesCredentialsOfItsAddress()
{
    WorkDir dir;
    FtpServer server({"--no-anonymous"});
    QVERIFY(server.start());
    server.putFile("news.html", "page");
    const QString address = QStringLiteral("ftp://editor:secret@127.0.0.1:%1/news.html").arg(server.port());
    ScriptedPublisher desk(ServerAccess{address, server.url("news.html"), {}, "someone", "else"});
    
    QVERIFY(desk.publisher.fetchWorkingCopy().succeeded());
    QCOMPARE(desk.user.seen, QStringList());
    QCOMPARE(readFile("news.html"), QByteArray("page"));
}

void TestTransfer::downloadFails_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("intoBackup");

    for (const bool intoBackup : {false, true}) {
        const char *target = intoBackup ? "backup" : "working copy";
        QTest::addRow("%s, no server", target) << "no server" << intoBackup;
        QTest::addRow("%s, missing file", target) << "missing file" << intoBackup;
        QTest::addRow("%s, empty address", target) << "empty address" << intoBackup;
    }
}

void TestTransfer::downloadFails()
{
    QFETCH(QString, where);
    QFETCH(bool, intoBackup);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    QString address = server.url("news.html");
    if (where == "no server")
        server.stop();
    else if (where == "empty address")
        address.clear();
    ScriptedPublisher desk(ServerAccess{address, address});
    QString target = intoBackup ? "chosen.bak" : "news.html";
    QVERIFY(writeFile(target, "previous contents"));
    
    QVERIFY(!fetch(desk.publisher, target, intoBackup).succeeded());

    QCOMPARE(desk.user.seen.size(), 1);
    const QString message = desk.user.seen.first();
    QVERIFY2(message.startsWith(DownloadFailed), qPrintable(message));
    QVERIFY2(message.size() > DownloadFailed.size() + 1, "the reason follows");
    QCOMPARE(message.at(DownloadFailed.size()), QChar(' '));
    QCOMPARE(readFile(target), QByteArray("previous contents"));
}

void TestTransfer::downloadCannotSave_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("intoBackup");

    for (const bool intoBackup : {false, true}) {
        const char *target = intoBackup ? "backup" : "working copy";
        QTest::addRow("%s, read-only file", target) << "read-only file" << intoBackup;
        QTest::addRow("%s, folder in its place", target) << "folder" << intoBackup;
        QTest::addRow("%s, no such folder", target) << "no such folder" << intoBackup;
    }
}

void TestTransfer::downloadCannotSave()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, intoBackup);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", "server page");
    ScriptedPublisher desk(server, false);
    QString target = intoBackup ? "chosen.bak" : "news.html";
    if (obstacle == "read-only file") {
        QVERIFY(writeFile(target, "previous contents"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (obstacle == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(target));
    } else {
        target = "no/such/folder/news.html";
    }
        PublishResult result;
    {
        OrdinaryUser user(dir.path());
        QVERIFY2(user.modesApply(), "file modes must apply to this process");
        result = fetch(desk.publisher, target, intoBackup);
    }

    QVERIFY(!result.succeeded());

    QVERIFY2(sameMessages(desk.user.seen, {SaveFailed}), qPrintable(desk.user.seen.join(" | ")));
    if (obstacle == "read-only file")
        QCOMPARE(readFile(target), QByteArray("previous contents"));
    else if (obstacle == "folder")
        QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             obstacle == "read-only file" ? QStringList{target} : QStringList());
}

void TestTransfer::downloadOntoFullDisk_data()
{
    QTest::addColumn<bool>("intoBackup");
    QTest::newRow("working copy") << false;
    QTest::newRow("backup") << true;
}

void TestTransfer::downloadOntoFullDisk()
{
    QFETCH(bool, intoBackup);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    const QByteArray page = QByteArray("<font color=yellow>") + QByteArray(64 * 1024, 'x');
    server.putFile("news.html", page);
    ScriptedPublisher desk(server, false);
    QString target = intoBackup ? "chosen.bak" : "news.html";
    QVERIFY(writeFile(target, "previous contents"));
    
    PublishResult result;
    {
        // Room for a part of the page only: the disk fills up in the middle of the write.
        FileSizeLimit fullDisk(page.size() / 2);
        QVERIFY(fullDisk.isActive());
        result = fetch(desk.publisher, target, intoBackup);
    }

    QVERIFY(!result.succeeded());
    QVERIFY2(sameMessages(desk.user.seen, {SaveFailed}), qPrintable(desk.user.seen.join(" | ")));
    QCOMPARE(readFile(target), QByteArray("previous contents"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{target});

    // With room again the same download goes through.
    QVERIFY(fetch(desk.publisher, target, intoBackup).succeeded());
    QCOMPARE(readFile(target), page);
}

void TestTransfer::uploadSucceeds()
{
    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", "old page");
    ScriptedPublisher desk(server);
    QVERIFY(writeFile("news.html", everyByteValue()));
    
    QVERIFY(desk.publisher.uploadWorkingCopy().succeeded());

    QCOMPARE(desk.user.seen, QStringList{Uploaded});
    QCOMPARE(server.fileContents("news.html"), everyByteValue());
    QCOMPARE(readFile("news.html"), everyByteValue());
}

void TestTransfer::uploadFails_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");

    QTest::newRow("wrong password") << "" << "editor" << "wrong";
    QTest::newRow("unknown user") << "" << "nobody" << "secret";
    QTest::newRow("empty login and password") << "" << "" << "";
    QTest::newRow("no server") << "no server" << "editor" << "secret";
    QTest::newRow("missing folder on the server") << "missing folder" << "editor" << "secret";
    QTest::newRow("empty address") << "empty address" << "editor" << "secret";
}

void TestTransfer::uploadFails()
{
    QFETCH(QString, where);
    QFETCH(QString, login);
    QFETCH(QString, password);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", "server page");
    QString address = server.url(where == "missing folder" ? "missing/news.html" : "news.html");
    if (where == "empty address")
        address.clear();
    ScriptedPublisher desk(ServerAccess{server.url("news.html"), address, {}, login, password});
    QVERIFY(writeFile("news.html", "local page"));
    if (where == "no server")
        server.stop();
    
    QVERIFY(!desk.publisher.uploadWorkingCopy().succeeded());

    QCOMPARE(desk.user.seen.size(), 1);
    const QString message = desk.user.seen.first();
    QVERIFY2(message.startsWith(UploadFailed), qPrintable(message));
    QVERIFY2(message.size() > UploadFailed.size() + 1, "the reason follows");
    if (!password.isEmpty())
        QVERIFY2(!message.contains(password), qPrintable(message));
    QCOMPARE(server.fileContents("news.html"), QByteArray("server page"));
    QCOMPARE(readFile("news.html"), QByteArray("local page"));
}

void TestTransfer::uploadCannotRead_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("unreadable file") << "unreadable";
    QTest::newRow("folder in its place") << "folder";
}

void TestTransfer::uploadCannotRead()
{
    QFETCH(QString, obstacle);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", "server page");
    ScriptedPublisher desk(server);
    if (obstacle == "unreadable") {
        QVERIFY(writeFile("chosen.bak", "local page"));
        QVERIFY(QFile::setPermissions("chosen.bak", QFile::WriteOwner));
    } else if (obstacle == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("chosen.bak"));
    }
        PublishResult result;
    {
        OrdinaryUser user(dir.path());
        QVERIFY2(user.modesApply(), "file modes must apply to this process");
        result = desk.publisher.upload("chosen.bak");
    }

    QVERIFY(!result.succeeded());

    QVERIFY2(sameMessages(desk.user.seen, {UnreadableUpload}), qPrintable(desk.user.seen.join(" | ")));
    QCOMPARE(server.fileContents("news.html"), QByteArray("server page"));
    QVERIFY(!sawStore(server));
}

void TestTransfer::uploadTakesFieldsNotAddressCredentials()
{
    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", "server page");
    const QString withRightPassword = QStringLiteral("ftp://editor:secret@127.0.0.1:%1/news.html").arg(server.port());
    const QString withWrongPassword = QStringLiteral("ftp://editor:wrong@127.0.0.1:%1/news.html").arg(server.port());
    QVERIFY(writeFile("news.html", "local page"));
    
    ScriptedPublisher desk(ServerAccess{server.url("news.html"), withRightPassword, {}, "", ""});
    QVERIFY(!desk.publisher.uploadWorkingCopy().succeeded());
    QCOMPARE(server.fileContents("news.html"), QByteArray("server page"));

    desk.publisher.setAccess({server.url("news.html"), withWrongPassword, {}, server.user(), server.password()});
    QVERIFY(desk.publisher.uploadWorkingCopy().succeeded());
    QCOMPARE(server.fileContents("news.html"), QByteArray("local page"));
    QCOMPARE(desk.user.seen.last(), Uploaded);
}

void TestTransfer::credentialsAsTyped_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");

    QTest::newRow("percent escape in the password") << "editor" << "p%41ss";
    QTest::newRow("URL delimiters") << "editor" << "a@b:c#d/e?f";
    QTest::newRow("inner space") << "editor" << "two words";
    QTest::newRow("Cyrillic") << "редактор" << "пароль";
    QTest::newRow("everything at once") << "ред@к:тор#/%41" << "p%41ss@:#/ й";
    QTest::newRow("plus and ampersand") << "a+b" << "x&y=z+%2B";
}

void TestTransfer::credentialsAsTyped()
{
    QFETCH(QString, login);
    QFETCH(QString, password);

    WorkDir dir;
    FtpServer server;
    server.setUser(login);
    server.setPassword(password);
    QVERIFY(server.start());
    server.putFile("news.html", "server page");
    ScriptedPublisher desk(server, false);
    QVERIFY(writeFile("news.html", "local page"));
    
    // What a decoding of the typed text would give must not log in: the server tells them apart.
    const QString decoded = QUrl::fromPercentEncoding(password.toUtf8());
    if (decoded != password) {
        desk.typeLogin(login, decoded);
        QVERIFY(!desk.publisher.uploadWorkingCopy().succeeded());
        QCOMPARE(server.fileContents("news.html"), QByteArray("server page"));
    }

    desk.typeLogin(login, password);
    QVERIFY(desk.publisher.uploadWorkingCopy().succeeded());
    QCOMPARE(desk.user.seen.last(), Uploaded);
    QCOMPARE(server.fileContents("news.html"), QByteArray("local page"));
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
