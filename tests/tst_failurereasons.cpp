// What the editor reads when a command fails: the message's prefix, a space, a short Russian
// reason, and the technical words in parentheses; never the password.
#include "publish/cacertfile.h"
#include "transfer/failurereason.h"
#include "filebytes.h"
#include "filesizelimit.h"
#include "ftpserver.h"
#include "messages.h"
#include "newspages.h"
#include "ordinaryuser.h"
#include "transfer/remoteaddress.h"
#include "scripteduser.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <curl/curl.h>

static const QString Password = QStringLiteral("pa55-word");

class TestFailureReasons : public QObject
{
    Q_OBJECT

private slots:
    void reasonShown_data();
    void reasonShown();
    void unknownHostNamed();
    void addressShownWithoutPassword_data();
    void addressShownWithoutPassword();
    void caCertFileChecked_data();
    void caCertFileChecked();
};

void TestFailureReasons::reasonShown_data()
{
    QTest::addColumn<QString>("command");     // the button's object name
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QString>("shown");       // %1 the port, %2 the working folder
    QTest::addColumn<QString>("technical");

    const QString send = "sendButton";
    const QString notSent = " Новость не добавлена, на сервер ничего не отправлено.";
    QTest::newRow("wrong password") << send << QStringList()
        << DownloadFailed + " неверный логин или пароль (*)" << "530";
    QTest::newRow("nothing listening") << send << QStringList()
        << DownloadFailed + " сервер 127.0.0.1:%1 недоступен (*)" << "Couldn't connect to server";
    QTest::newRow("missing file on the server") << send << QStringList()
        << DownloadFailed + " файла нет на сервере или нет прав на его чтение (*)" << "550";
    QTest::newRow("no permission on the server") << send << QStringList{"--read-only"}
        << UploadFailed + " папки нет на сервере или нет прав на запись в неё (*)" << "550";
    QTest::newRow("server stopped answering") << send << QStringList{"--hang-downloads", "2"}
        << DownloadFailed + " Сервер перестал отвечать: за 1.5 с не передано ни одного байта." << "";
    QTest::newRow("working copy a folder") << send << QStringList()
        << SaveFailed + " Файл «%2/news.html» не записан: на месте файла папка (*)." + notSent << "directory";
    QTest::newRow("working folder read-only") << send << QStringList()
        << SaveFailed + " Файл «%2/news.html» не записан: нет прав на запись (*)." + notSent << "Permission denied";
    QTest::newRow("full disk") << send << QStringList()
        << SaveFailed + " Файл «%2/news.html» не записан: диск не принял запись." + notSent << "";
    QTest::newRow("restored file unreadable") << "restoreButton" << QStringList()
        << UnreadableUpload + " Файл «%2/chosen.bak» не прочитан: нет прав на чтение (*). На сервер ничего не отправлено."
        << "Permission denied";
}

void TestFailureReasons::reasonShown()
{
    QFETCH(QString, command);
    QFETCH(QStringList, serverArgs);
    QFETCH(QString, shown);
    QFETCH(QString, technical);
    const QString cause = QTest::currentDataTag();

    WorkDir dir;
    FtpServer server(serverArgs);
    server.setPassword(Password);
    QVERIFY(server.start());
    const QByteArray page = Page + QByteArray(64 * 1024, 'x');
    if (cause != "missing file on the server")
        server.putFile("news.html", page);
    QVERIFY(writeFile("chosen.bak", "restored page"));
    ServerAccess access = accessTo(server);
    // Not in general: the server takes its time over a refused login.
    if (cause == "server stopped answering")
        access.idleTimeout = 1500;
    if (cause == "wrong password")
        access.password = Password + "x";
    ScriptedPublisher desk(access);
    if (cause == "nothing listening")
        server.stop();
    if (cause == "working copy a folder")
        QVERIFY(QDir(dir.path()).mkdir("news.html"));
    if (cause == "restored file unreadable")
        QVERIFY(QFile::setPermissions("chosen.bak", QFile::WriteOwner));
    if (command == "restoreButton") {
        desk.user.chooseFile(dir.filePath("chosen.bak"));
        desk.user.answer(true);
    }
    // A failed backup is answered with going on, so that the failure of interest comes last.
    desk.user.answer(true);

    {
        OrdinaryUser user(dir.path());
        QVERIFY(user.modesApply());
        if (cause == "working folder read-only")
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        FileSizeLimit fullDisk(cause == "full disk" ? page.size() / 2 : RLIM_INFINITY);
        command == "restoreButton" ? desk.publisher.restore() : desk.sendUsualItem();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString failure;  // the last one
    for (const QString &text : desk.user.seen) {
        for (const QString &prefix : FailurePrefixes)
            failure = text.startsWith(prefix + ' ') ? text : failure;
        QVERIFY2(!text.contains(Password), qPrintable(text));
    }
    // "(*)" stands for the technical words in parentheses.
    const QStringList parts = QString(shown).replace("%1", QString::number(server.port()))
                                  .replace("%2", QDir::toNativeSeparators(dir.path())).split("(*)");
    const QString technicalWords = "\\([^()]*" + QRegularExpression::escape(technical) + "[^()]*\\)";
    QStringList escaped;
    for (const QString &part : parts)
        escaped << QRegularExpression::escape(part);
    QVERIFY2(QRegularExpression("^" + escaped.join(technicalWords) + "$").match(failure).hasMatch(), qPrintable(failure));
    QCOMPARE(server.commandCount("STOR"), cause == "no permission on the server" ? 1 : 0);
}

// Only loopback is touched in tests, so the unknown name does not come from a real lookup.
void TestFailureReasons::unknownHostNamed()
{
    TransferResult result;
    result.status = TransferResult::Failed;
    result.curlCode = CURLE_COULDNT_RESOLVE_HOST;
    result.curlError = result.errorText = QStringLiteral("Could not resolve host: news.example.org");

    QCOMPARE(failureReason(result, QStringLiteral("ftp://news.example.org:2121/www/news.html")),
             QStringLiteral("имя сервера news.example.org неизвестно (Could not resolve host: news.example.org)"));
}

void TestFailureReasons::addressShownWithoutPassword_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("password");  // as written in the address
    QTest::addColumn<QString>("shown");     // in messages; the log shows "editor:***@" instead of "editor@"
    QTest::addColumn<QString>("problem");   // what is wrong with it, after "не годится: "; empty: nothing

    const QString delimiter = "в пароле есть «/», «@», «#» или «?», а в адресе они пишутся как %2F, %40, %23 и %3F";
    QTest::newRow("raw slash") << "ftp://editor:se/cr3tPw@127.0.0.1/news.html" << "se/cr3tPw"
        << "ftp://editor@127.0.0.1/news.html" << delimiter;
    QTest::newRow("raw @ and :") << "ftp://editor:p@ss:w@127.0.0.1:2121/news.html" << "p@ss:w"
        << "ftp://editor@127.0.0.1:2121/news.html" << delimiter;
    QTest::newRow("raw # and a port out of range") << "ftps://editor:p#ss@127.0.0.1:99999/news.html" << "p#ss"
        << "ftps://editor@127.0.0.1:99999/news.html" << "порт «99999» вне промежутка 1–65535";
    QTest::newRow("raw Cyrillic and %") << "ftp://editor:й%zz@127.0.0.1/news.html" << "й%zz"
        << "ftp://editor@127.0.0.1/news.html" << "адрес записан неверно";
    QTest::newRow("encoded, usable") << "sftp://editor:%D0%B9%2F@[::1]:22/n.html" << "%D0%B9%2F"
        << "sftp://editor@[::1]:22/n.html" << "";
    QTest::newRow("no scheme") << "editor:pw@127.0.0.1/n.html" << "pw" << "editor@127.0.0.1/n.html"
        << "вид адреса «editor» не поддерживается, годятся только ftp, ftpes, ftps, sftp, http, https";
    QTest::newRow("cut short in the password") << "ftp://editor:pw9" << "pw9" << "ftp://editor" << "адрес записан неверно";
    QTest::newRow("no password, @ in the path") << "ftp://127.0.0.1/a@b.html" << "" << "ftp://127.0.0.1/a@b.html" << "";
}

void TestFailureReasons::addressShownWithoutPassword()
{
    QFETCH(QString, address);
    QFETCH(QString, password);
    QFETCH(QString, shown);
    QFETCH(QString, problem);

    QCOMPARE(shownAddress(address), shown);
    QCOMPARE(shownAddress(address, "***"), password.isEmpty() ? shown : QString(shown).insert(shown.indexOf("editor") + 6, ":***"));
    QCOMPARE(addressProblem(address), problem.isEmpty() ? QString()
             : "адрес «" + shown + "» не годится: " + problem + ". Исправьте его в settings.ini.");
    QVERIFY(password.isEmpty() || !addressProblem(address).contains(password));
}

void TestFailureReasons::caCertFileChecked_data()
{
    // A missing file, and one that holds a certificate, are sends of their own (tst_settings, tst_https).
    QTest::addColumn<QByteArray>("contents");  // of site.pem
    QTest::addColumn<QString>("reason");

    const QByteArray begin("-----BEGIN CERTIFICATE-----\n"), end("\n-----END CERTIFICATE-----\n");
    QTest::newRow("folder") << QByteArray("folder") << "на месте файла папка";
    QTest::newRow("unreadable") << QByteArray("unreadable") << "файл не читается (Permission denied)";
    QTest::newRow("not a certificate") << QByteArray("hello\n")
        << "в нём нет ни одного сертификата в виде PEM (-----BEGIN CERTIFICATE----- …)";
    QTest::newRow("a key only") << QByteArray("-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n")
        << "в нём нет ни одного сертификата в виде PEM (-----BEGIN CERTIFICATE----- …)";
    QTest::newRow("no base64 inside") << begin + "not*base64" + end
        << "в нём нет ни одного сертификата в виде PEM (-----BEGIN CERTIFICATE----- …)";
}

void TestFailureReasons::caCertFileChecked()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    WorkDir dir;
    if (contents == "folder")
        QVERIFY(QDir(dir.path()).mkdir("site.pem"));
    else
        QVERIFY(writeFile("site.pem", contents));
    if (contents == "unreadable")
        QVERIFY(QFile::setPermissions("site.pem", QFile::WriteOwner));

    QString problem;
    {
        OrdinaryUser user(dir.path());
        QVERIFY(user.modesApply());
        problem = caCertProblem("site.pem");
    }
    QCOMPARE(problem, "Файл сертификатов «" + QDir::toNativeSeparators(dir.filePath("site.pem")) + "» (ключ cacert в "
                      "settings.ini) не годится: " + reason + ". Исправьте ключ cacert или положите на его место нужный "
                      "файл. Ничего не загружено и не отправлено.");
}

QTEST_MAIN(TestFailureReasons)
#include "tst_failurereasons.moc"
