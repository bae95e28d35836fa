// Transfers against servers that are slow, die, drop the connection or limit connections, and
// logins that would smuggle commands to the server: one command at a time, no endless wait, no
// leaked connection, nothing sent that should not be.
#include "editor.h"
#include "filebytes.h"
#include "ftpserver.h"
#include "messages.h"
#include "modalanswerer.h"
#include "ui/newsadder.h"
#include "newspages.h"
#include "scripteduser.h"
#include "workdir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

static const QByteArray Published("<html><body><font color=yellow>\n \nabc<br>def<br>\n \n<br>05/12/2026 18:48<br><br>"
                                  "\n \nold item<br></body></html>");

static const int ShortIdleTimeout = 1500;

static bool busyCursorShown()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

// What the window looked like at one moment during a command.
struct Moment
{
    bool modal = false;            // a message box or file dialog was up
    bool transferring = false;     // no dialog, and the server had a download or upload on hand
    bool publishingDisabled = false;
    bool publishingEnabled = false;
    bool busyCursor = false;
    bool editingEnabled = false;   // the editor and the markup buttons
};

// Looks at the window every few milliseconds while a command runs; the first time it finds the
// command waiting for a transfer, it clicks every publishing button, as an impatient user would.
class Watcher : public QObject
{
public:
    Watcher(Editor &editor, const FtpServer &server)
        : m_editor(editor)
        , m_server(server)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(15);
    }

    QList<Moment> moments;
    int clicksDuringWait = 0;

    QList<Moment> waiting() const
    {
        QList<Moment> result;
        for (const Moment &moment : moments) {
            if (moment.transferring)
                result << moment;
        }
        return result;
    }

private:
    void look()
    {
        Moment moment;
        moment.modal = QApplication::activeModalWidget() != nullptr;
        const int started = m_server.commandCount("RETR") + m_server.commandCount("STOR");
        // (The server notes a transfer complete just after its last reply: the window may be a step ahead.)
        moment.transferring = started > m_server.log().count(" completed=") && !moment.modal;
        moment.publishingEnabled = m_editor.publishingEnabled();
        moment.publishingDisabled = true;
        for (const char *name : PublishingButtons)
            moment.publishingDisabled = moment.publishingDisabled && !m_editor.button(name)->isEnabled();
        moment.busyCursor = busyCursorShown();
        moment.editingEnabled = m_editor.window.findChild<QPlainTextEdit *>("textEdit")->isEnabled()
                                && !m_editor.window.findChild<QPlainTextEdit *>("textEdit")->isReadOnly()
                                && m_editor.button("boldTagButton")->isEnabled()
                                && m_editor.button("linkButton")->isEnabled();
        moments << moment;
        if (moment.transferring && clicksDuringWait == 0) {
            ++clicksDuringWait;
            for (const char *name : PublishingButtons)
                QTest::mouseClick(m_editor.button(name), Qt::LeftButton);
        }
    }

    Editor &m_editor;
    const FtpServer &m_server;
    QTimer m_timer;
};

class TestRobustness : public QObject
{
    Q_OBJECT

private slots:
    void oneCommandAtATime_data();
    void oneCommandAtATime();
    void deadServerGivenUp_data();
    void deadServerGivenUp();
    void slowServerNotGivenUp();
    void connectionClosedAfterEachTransfer_data();
    void connectionClosedAfterEachTransfer();
    void threeSendsWithinConnectionLimit();
    void controlCharactersRefused_data();
    void controlCharactersRefused();
    void controlCharacterInSendSendsNothing();
    void controlCharacterInDownloadAddressRefused();
};

void TestRobustness::oneCommandAtATime_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("send") << "sendButton" << QStringList{Uploaded};
    QTest::newRow("backup") << "pushButton" << QStringList{Caption, BackupSaved};
    QTest::newRow("restore") << "restoreButton" << QStringList{Caption, RestoreQuestion, Uploaded};
    QTest::newRow("rollback") << "historyButton"
                              << QStringList{"Версий страницы:", QString::fromUtf8("Страница на сайте станет такой, какой была 01.12.2026 10:00. Продолжить?"),
                                             QString::fromUtf8("Страница возвращена к версии от 01.12.2026 10:00.")};
}

void TestRobustness::oneCommandAtATime()
{
    QFETCH(QString, command);
    QFETCH(QStringList, messages);

    WorkDir dir;
    FtpServer server({"--stall-downloads", "0.4", "--stall-uploads", "0.4"});
    QVERIFY(server.start());
    server.putFile("news.html", Page);
    QVERIFY(writeFile("chosen.bak", "restored page"));
    Editor editor(server);
    ModalAnswerer answerer;
    if (command == "pushButton" || command == "restoreButton")
        answerer.chooseFile(dir.filePath(command == "pushButton" ? "mine.bak" : "chosen.bak"));
    if (command == "restoreButton")
        answerer.clickButton(QMessageBox::Yes);
    if (command == "historyButton") {
        QVERIFY(writeFile("backup_01-12-2026_10-00-00.bak", Published));
        answerer.chooseRow(0, "rollbackButton");
        answerer.clickButton(QMessageBox::Yes);
    }
    Watcher watcher(editor, server);

    editor.click(qPrintable(command));

    QVERIFY2(sameMessages(answerer.texts(), messages), qPrintable(answerer.texts().join(" | ")));
    QCOMPARE(answerer.pendingAnswers(), 0);
    // The clicks during the wait started nothing: one transfer of each kind the command needs.
    QCOMPARE(watcher.clicksDuringWait, 1);
    if (command == "sendButton" || command == "historyButton") {
        QCOMPARE(server.fileContents("news.html"), Published);
        QCOMPARE(server.commandCount("RETR"), command == "sendButton" ? 1 : 2);
        QCOMPARE(server.commandCount("STOR"), 1);
    } else if (command == "pushButton") {
        QCOMPARE(readFile("mine.bak"), Page);
        QCOMPARE(server.commandCount("RETR"), 1);
    } else {
        QCOMPARE(server.fileContents("news.html"), QByteArray("restored page"));
        QCOMPARE(server.commandCount("STOR"), 1);
    }

    // While the transfers waited: the three buttons off, a busy cursor, the editor and markup usable.
    const QList<Moment> waiting = watcher.waiting();
    QVERIFY2(waiting.size() >= 10, qPrintable(QString::number(waiting.size())));
    for (const Moment &moment : waiting) {
        QVERIFY(moment.publishingDisabled);
        QVERIFY(moment.busyCursor);
        QVERIFY(moment.editingEnabled);
    }
    // Never a busy cursor over a dialog.
    for (const Moment &moment : watcher.moments)
        QVERIFY(!moment.modal || !moment.busyCursor);
    // Everything back afterwards.
    QVERIFY(editor.publishingEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

void TestRobustness::deadServerGivenUp_data()
{
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("faultyMessage");
    QTest::addColumn<bool>("silent");  // the server goes quiet (else its connection drops, noticed at once)

    const QStringList hang{"--hang-downloads", "1"}, drop{"--drop-uploads", "1"};
    QTest::newRow("send, server stops answering mid-download")
        << hang << "sendButton" << QStringList{DownloadFailed} << 0 << true;
    QTest::newRow("send, server silent at the page's facts")
        << QStringList{"--mute-at", "MLST"} << "sendButton" << QStringList{DownloadFailed} << 0 << true;
    QTest::newRow("send, connection dropped during the upload")
        << drop << "sendButton" << QStringList{UploadFailed} << 0 << false;
    QTest::newRow("backup, server stops answering mid-download")
        << hang << "pushButton" << QStringList{Caption, DownloadFailed} << 1 << true;
    QTest::newRow("restore, connection dropped during the upload")
        << drop << "restoreButton" << QStringList{Caption, RestoreQuestion, UploadFailed} << 2 << false;
    QTest::newRow("restore, server stops reading mid-upload")
        << QStringList{"--hang-uploads", "1"} << "restoreButton" << QStringList{Caption, RestoreQuestion, UploadFailed} << 2 << true;
    QTest::newRow("send, server silent at the login")
        << QStringList{"--mute-at", "PASS"} << "sendButton" << QStringList{DownloadFailed} << 0 << true;
    QTest::newRow("restore, server silent at the size check")
        << QStringList{"--mute-at", "MLST"} << "restoreButton"
        << QStringList{Caption, RestoreQuestion, UploadFailed} << 2 << true;
    QTest::newRow("send, server silent at the rename")
        << QStringList{"--mute-at", "RNFR"} << "sendButton" << QStringList{UploadFailed} << 0 << true;
    // Back to the version before the last send (the page without the padding): the history, the question, the failure.
    const QStringList rollback{"Версий страницы:", QString::fromUtf8("Страница на сайте станет такой, какой была 01.12.2026 10:00. Продолжить?"),
                               UploadFailed};
    QTest::newRow("rollback, connection dropped during the upload") << drop << "historyButton" << rollback << 2 << false;
    QTest::newRow("rollback, server silent at the rename")
        << QStringList{"--mute-at", "RNFR"} << "historyButton" << rollback << 2 << true;
    // SIZE and the 150 reply announce 100 bytes fewer than the page has: a cut download is no page.
    const QStringList shortFirst{"--short-downloads", "1"};
    QTest::newRow("send, size announced short")
        << shortFirst << "sendButton" << QStringList{DownloadFailed} << 0 << false;
    QTest::newRow("backup, size announced short")
        << shortFirst << "pushButton" << QStringList{Caption, DownloadFailed} << 1 << false;
    // The download ends early with a 226 all the same, or MLST tells the page short before it.
    QTest::newRow("send, download cut short")
        << QStringList{"--cut-downloads", "1"} << "sendButton" << QStringList{DownloadFailed} << 0 << false;
    QTest::newRow("backup, download cut short")
        << QStringList{"--cut-downloads", "1"} << "pushButton" << QStringList{Caption, DownloadFailed} << 1 << false;
    QTest::newRow("send, MLST tells a wrong size")
        << QStringList{"--lying-mlst", "1"} << "sendButton" << QStringList{DownloadFailed} << 0 << false;
}

void TestRobustness::deadServerGivenUp()
{
    QFETCH(QStringList, serverArgs);
    QFETCH(QString, command);
    QFETCH(QStringList, messages);
    QFETCH(int, faultyMessage);
    QFETCH(bool, silent);

    WorkDir dir;
    // A page large enough for "mid-download" to mean something: half of it arrives, then nothing.
    const QByteArray page = Page + QByteArray(200 * 1024, 'x');
    FtpServer server(serverArgs);
    QVERIFY(server.start());
    server.putFile("news.html", page);
    QVERIFY(writeFile("chosen.bak", "restored page"));
    Editor editor(server);
    editor.window.setTransferIdleTimeout(ShortIdleTimeout);
    ModalAnswerer answerer;
    if (command == "pushButton")
        answerer.chooseFile(dir.filePath("mine.bak"));
    if (command == "restoreButton") {
        answerer.chooseFile(dir.filePath("chosen.bak"));
        answerer.clickButton(QMessageBox::Yes);
    }
    if (command == "historyButton") {
        QVERIFY(writeFile("backup_01-12-2026_10-00-00.bak", Page));
        answerer.chooseRow(0, "rollbackButton");
        answerer.clickButton(QMessageBox::Yes);
    }
    if (messages.contains(Question)) {
        answerer.clickButton(QMessageBox::Ok);
        answerer.clickButton(QMessageBox::Cancel);
    }

    QElapsedTimer clock;
    clock.start();
    editor.click(qPrintable(command));
    const qint64 elapsed = clock.elapsed();

    QVERIFY2(sameMessages(answerer.texts(), messages), qPrintable(answerer.texts().join(" | ")));
    QVERIFY2(answerer.texts().at(faultyMessage).contains(StoppedAnswering) == silent,
             qPrintable(answerer.texts().at(faultyMessage)));
    // The bound leaves room for answering the dialogs and the transfers before the stall on a loaded
    // machine; the default limit is 60 s.
    QVERIFY2(silent ? elapsed >= ShortIdleTimeout && elapsed < ShortIdleTimeout + 6000 : elapsed < ShortIdleTimeout,
             qPrintable(QString::number(elapsed)));
    QVERIFY(editor.publishingEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(server.fileContents("news.html"), page);
    QVERIFY(!QFile::exists("mine.bak"));
    // Nothing is kept of a download that failed: neither working copy nor backup.
    if (command == "sendButton" && messages.first() == DownloadFailed) {
        QVERIFY(!QFile::exists("news.html"));
        QCOMPARE(backupsIn(dir).size(), 0);
    }

    // The server answers again: the next send goes through.
    answerer.seen.clear();
    editor.click("sendButton");
    QCOMPARE(answerer.texts(), QStringList{Uploaded});
    QByteArray published = page;
    QCOMPARE(server.fileContents("news.html"), published.insert(Page.indexOf("<font color=yellow>") + 19, WorkedItem));
}

void TestRobustness::slowServerNotGivenUp()
{
    WorkDir dir;
    // The page comes in eight pieces 0.4 s apart: longer than the watchdog's time in all, but
    // never that long without a byte.
    FtpServer server({"--trickle-downloads", "0.4"});
    QVERIFY(server.start());
    server.putFile("news.html", Page);
    ServerAccess access = accessTo(server);
    access.idleTimeout = ShortIdleTimeout;
    ScriptedPublisher desk(access);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(desk.publisher.fetchWorkingCopy().succeeded());

    QVERIFY2(clock.elapsed() > ShortIdleTimeout * 3 / 2, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(desk.user.seen, QStringList());
    QCOMPARE(readFile("news.html"), Page);
}

void TestRobustness::connectionClosedAfterEachTransfer_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("times");

    // Six in a row: each must give its connection back, or a host that limits them refuses the next.
    QTest::newRow("download into the working copy") << "news" << true << 6;
    QTest::newRow("download into a backup") << "backup" << true << 6;
    QTest::newRow("upload") << "upload" << true << 6;
    QTest::newRow("download of a missing file") << "missing" << false << 6;
    // (The server answers a wrong password only after three seconds.)
    QTest::newRow("upload with a wrong password") << "wrong password" << false << 2;
}

void TestRobustness::connectionClosedAfterEachTransfer()
{
    QFETCH(QString, operation);
    QFETCH(bool, succeeds);
    QFETCH(int, times);

    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    if (operation != "missing")
        server.putFile("news.html", Page);
    QVERIFY(writeFile("news.html", Page));
    ScriptedPublisher desk(server);
    if (operation == "wrong password")
        desk.typeLogin(server.user(), "wrong");
    Publisher &publisher = desk.publisher;

    for (int i = 0; i < times; ++i) {
        PublishResult outcome;
        if (operation == "backup")
            outcome = publisher.fetchBackup("chosen.bak");
        else if (operation == "upload" || operation == "wrong password")
            outcome = publisher.uploadWorkingCopy();
        else
            outcome = publisher.fetchWorkingCopy();
        QCOMPARE(outcome.succeeded(), succeeds);
        QTRY_COMPARE_WITH_TIMEOUT(server.openSessions(), 0, 3000);
    }
    QCOMPARE(server.log().count("FTP session opened (connect)"), times);
}

void TestRobustness::threeSendsWithinConnectionLimit()
{
    WorkDir dir;
    FtpServer server({"--max-cons-per-ip", "3"});
    QVERIFY(server.start());
    server.putFile("news.html", "<font color=yellow>");
    ScriptedPublisher desk(server);
    desk.user.answer(true);  // the same item again
    desk.user.answer(true);

    for (int send = 0; send < 3; ++send)
        desk.sendUsualItem();

    QCOMPARE(desk.user.seen, (QStringList{Uploaded, RepeatQuestion, Uploaded, RepeatQuestion, Uploaded}));
    QCOMPARE(server.fileContents("news.html"), "<font color=yellow>" + WorkedItem + WorkedItem + WorkedItem);
    QVERIFY(!server.log().contains("Too many connections"));
    QTRY_COMPARE_WITH_TIMEOUT(server.openSessions(), 0, 3000);
}

void TestRobustness::controlCharactersRefused_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("errorText");

    const QString editor = QStringLiteral("editor");
    const QString secret = QStringLiteral("secret");
    QTest::newRow("line feed in the login") << "editor\nDELE news.html" << secret << LoginRefused;
    QTest::newRow("carriage return in the login") << "editor\r" << secret << LoginRefused;
    QTest::newRow("command after the password") << editor << "secret\r\nDELE news.html" << PasswordRefused;
    QTest::newRow("line feed in the password") << editor << "sec\nret" << PasswordRefused;
    QTest::newRow("carriage return in the password") << editor << "secret\r" << PasswordRefused;
    QTest::newRow("NUL in the password") << editor << QString("sec") + QChar(0) + "ret" << PasswordRefused;
    QTest::newRow("tab in the password") << editor << "sec\tret" << PasswordRefused;
    QTest::newRow("escape in the password") << editor << "sec\x1bret" << PasswordRefused;
    QTest::newRow("DEL in the password") << editor << "sec\x7fret" << PasswordRefused;
    QTest::newRow("C1 next-line in the password") << editor << QString("sec") + QChar(0x85) + "ret" << PasswordRefused;
}

void TestRobustness::controlCharactersRefused()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, errorText);

    WorkDir dir;
    FtpServer server;
    server.setPassword("secret");
    QVERIFY(server.start());
    server.putFile("news.html", Page);
    QVERIFY(writeFile("news.html", "local page"));
    ScriptedPublisher desk(server);
    desk.typeLogin(login, password);

    QVERIFY(!desk.publisher.uploadWorkingCopy().succeeded());

    QCOMPARE(desk.user.seen, QStringList{UploadFailed + ' ' + errorText});
    QVERIFY(!desk.user.seen.first().contains(password));
    // Not even a connection was made.
    QVERIFY2(!server.log().contains("FTP session opened"), server.log().constData());
    QCOMPARE(server.fileContents("news.html"), Page);
}

void TestRobustness::controlCharacterInSendSendsNothing()
{
    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", Page);
    Editor editor(server);
    editor.field("passEdit")->setText("secret\r\nDELE news.html");
    ModalAnswerer answerer;

    editor.click("sendButton");

    QCOMPARE(answerer.texts(), QStringList{DownloadFailed + ' ' + PasswordRefused});
    // Refused before the first word to the server.
    QVERIFY(!server.log().contains("FTP session opened"));
    QCOMPARE(server.commandCount("STOR"), 0);
    QCOMPARE(server.commandCount("DELE"), 0);
    QCOMPARE(server.fileContents("news.html"), Page);
    QVERIFY(editor.publishingEnabled());
}

void TestRobustness::controlCharacterInDownloadAddressRefused()
{
    WorkDir dir;
    FtpServer server;
    QVERIFY(server.start());
    server.putFile("news.html", Page);
    // The settings' address may carry a login of its own: an encoded line end in it is refused too.
    const QString address = "ftp://anonymous:x%0D%0ADELE%20news.html@127.0.0.1:" + QString::number(server.port()) + "/news.html";
    ScriptedPublisher desk(ServerAccess{address, server.url("news.html")});

    QVERIFY(!desk.publisher.fetchWorkingCopy().succeeded());

    QCOMPARE(desk.user.seen, QStringList{DownloadFailed + ' ' + PasswordRefused});
    QVERIFY(!server.log().contains("FTP session opened"));
    QCOMPARE(server.fileContents("news.html"), Page);
    QVERIFY(!QFile::exists("news.html"));
}

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
