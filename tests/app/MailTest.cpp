// Mail through the desktop's mail program, a stand-in on PATH here: every value one
// argument, only plain addresses, failures told; and the suggestion form mailed or printed.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "MenuBarWindow.h"
#include "app/AppVellix.h"
#include "app/Suggestion.h"
#include "model/DefaultsAccess.h"
#include "model/SplashTimeMonitor.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/PrintOperation.h"

namespace pellum {
namespace {

// Runs the mail code against a shell script named xdg-email that stands first on PATH and logs its
// arguments, so a test can compare exactly what would have been mailed. SetUp writes the script
// and sets the environment, the code under test starts it by name, and received() reads the log
// back. An alert hook collects the alerts and answers with the default button, so no test waits
// for a user. PATH, MAIL_LOG and MAIL_STATUS belong to the whole process, which is why SetUp and
// TearDown reset what could reach the next test. The first tests call the application directly,
// the later ones press the buttons of the suggestion form.
struct Mail : testing_support::MenuBarWindow {
    void SetUp() override {
        MenuBarWindow::SetUp();
        folder = std::string(getenv("TEST_TMPDIR")) + "/mailbin";
        std::filesystem::create_directories(folder);
        log = folder + "/args";
        {
            std::ofstream s(folder + "/xdg-email");
            // The log is emptied first, so it holds the last run only. Each argument ends with a
            // NUL, because an argument may contain newlines but can't contain a NUL. MAIL_STATUS
            // picks the exit status, 0 when unset.
            s << "#!/bin/sh\n: > \"$MAIL_LOG\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$MAIL_LOG\"; done\n"
                 "exit ${MAIL_STATUS:-0}\n";
        }
        chmod((folder + "/xdg-email").c_str(), 0755);
        // getenv answers null for an unset variable, and a std::string must not be built from
        // null.
        oldPath = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
        setenv("MAIL_LOG", log.c_str(), 1);
        // A test may end with MAIL_STATUS still set or a log on disk. Left alone, they would make
        // the next test's mail fail or show arguments it never sent.
        unsetenv("MAIL_STATUS");
        std::remove(log.c_str());
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return int(kit::AlertDefaultReturn);
        });
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        kit::setAlertHook({});
        // When an ASSERT ends the printing test early, the hook still refers to that test's
        // locals, so it is dropped here.
        kit::PrintOperation::printPanelHookForTesting() = nullptr;
        MenuBarWindow::TearDown();
    }
    // The arguments the mail program got; empty when it did not run.
    std::vector<std::string> received() const {
        std::ifstream f(log, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string all = ss.str();
        std::vector<std::string> args;
        std::size_t pos = 0;
        while (pos < all.size()) {
            // The text "a\0b\0" gives "a" with end 1, then "b" with end 3, and pos 4 ends the
            // loop. An empty argument comes back as an empty string. The search relies on the NUL
            // after the last argument too.
            std::size_t end = all.find('\0', pos);
            args.push_back(all.substr(pos, end - pos));
            pos = end + 1;
        }
        return args;
    }
    std::string folder, log, oldPath;
    std::vector<kit::AlertRequest> alerts;
};

TEST_F(Mail, EveryValueArrivesAsOneArgument) {
    // Quotes, command substitutions, separators, a double space and a glob: a shell parsing this
    // text would change it. The body adds a newline, a line that starts like an option, and a
    // variable.
    const std::string subject = "Don't \"quote\" me; $(touch /tmp/pwned) `id` & a  b | *";
    const std::string body = "line one\n-- line two\n$HOME";
    EXPECT_TRUE(app->sendMailToSubjectBody("someone@example.org", subject, body));
    EXPECT_EQ(received(), (std::vector<std::string>{"--subject", subject, "--body", body, "someone@example.org"}));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Mail, OnlyPlainAddressesAndFailuresAnswerNo) {
    for (const char* bad : {"", "-x@example.org", "a b@example.org", "a@exa mple.org", "a\n@example.org",
                            "noatsign", "a@b@c", "x@example.org?attach=/etc/passwd", "mailto:x@y.org", "@example.org",
                            "a@", "a@-x.org", "a@exa\tmple.org"}) {
        // Alerts and log start empty for each address, so the checks below can't be met by the
        // round before.
        alerts.clear();
        std::remove(log.c_str());
        EXPECT_FALSE(app->sendMailToSubjectBody(bad, "S", "B")) << bad;
        EXPECT_TRUE(received().empty()) << bad;
        ASSERT_EQ(alerts.size(), 1u) << bad;
        EXPECT_EQ(alerts[0].title, "E-Mail");
        EXPECT_EQ(alerts[0].message, std::string("Could not mail 'S' to '") + bad + "'.");
    }
    for (const char* good : {"a.b+c@example.org", "first_last@mail.example-host.org"})
        EXPECT_TRUE(AppTamberDesign::isPlainAddress(good)) << good;

    // The program fails: told, and NO.
    alerts.clear();
    setenv("MAIL_STATUS", "3", 1);
    EXPECT_FALSE(app->sendMailToSubjectBody("someone@example.org", "Subject", "Body"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Could not mail 'Subject' to 'someone@example.org'.");
    // No mail program at all.
    alerts.clear();
    // PATH shrinks to the script's folder alone, so an xdg-email installed on the machine isn't
    // found once the script is removed.
    setenv("PATH", folder.c_str(), 1);
    std::filesystem::remove(folder + "/xdg-email");
    EXPECT_FALSE(app->sendMailToSubject("someone@example.org", "Subject"));
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(Mail, TheFormGoesToTheSupportAddressAndKeepsItsTextUntilSent) {
    Suggestion* form = Suggestion::new_();
    QAction* item = action(open("Info"), "Suggestion...");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    EXPECT_TRUE(form->window()->isVisible());
    EXPECT_EQ(form->versionCell()->text().toStdString(), SplashTimeMonitor::versionString());
    form->nameCell()->setText("Ada");
    form->companyCell()->setText("Engines");
    form->problemText()->setPlainText("The wheel squeaks.");

    // Empty "SupportEmail": the built-in address. The mail fails: the text stays.
    TBWriteDefaultStringValue("SupportEmail", "");
    // The script logs its arguments before it exits with 1, so received() shows the whole message
    // although the form must treat it as unsent.
    setenv("MAIL_STATUS", "1", 1);
    form->mailButton()->click();
    EXPECT_EQ(form->problemText()->toPlainText().toStdString(), "The wheel squeaks.");
    EXPECT_TRUE(form->window()->isVisible());
    std::vector<std::string> args = received();
    // The five are --subject, its value, --body, its value and the address, hence the indexes 1, 3
    // and 4 below.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[4], "support@pellum.org");
    const std::string process = QCoreApplication::applicationName().toStdString();
    EXPECT_EQ(args[1], process + " " + SplashTimeMonitor::versionString());
    EXPECT_EQ(args[3], "The wheel squeaks.\n\n\nName       Ada\nCompany    Engines\nApp Name   " + process +
                           "\nVersion #  " +
                           SplashTimeMonitor::versionString() +
                           "\n\n\n\n\tAdditional operating system/hardware info:\n");

    unsetenv("MAIL_STATUS");
    TBWriteDefaultStringValue("SupportEmail", "help@example.org");
    // The form is unchanged since the failed try, so this second click sends the same text and
    // only now may clear and hide it.
    form->mailButton()->click();
    EXPECT_EQ(received().back(), "help@example.org");
    EXPECT_TRUE(form->problemText()->toPlainText().isEmpty());
    EXPECT_FALSE(form->window()->isVisible());
}

TEST_F(Mail, TheFormPrintsWithThePostalAddressReusingItsSettings) {
    Suggestion* form = Suggestion::new_();
    form->orderFront();
    form->problemText()->setPlainText("Please add a spiral tool.");
    const std::string pdf = folder + "/form.pdf";
    int panels = 0;
    // Stands in for the print panel: true accepts, and the output goes to a PDF file whose size
    // can be checked.
    kit::PrintOperation::printPanelHookForTesting() = [&](QPrinter& printer) {
        ++panels;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    EXPECT_NE(form->getMessage(true).find("Mail this to:\n" + Suggestion::postalAddress()), std::string::npos);
    form->printButton()->click();
    EXPECT_EQ(panels, 1);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_TRUE(form->problemText()->toPlainText().isEmpty());
    // Kept as pointers, so the second print can show that it used the same objects and not equal
    // new ones.
    const PrintInfo* settings = form->printInfo();
    const void* view = form->printView();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->leftMargin, 36);
    form->orderFront();
    form->problemText()->setPlainText("Again.");
    form->printButton()->click();
    EXPECT_EQ(panels, 2);
    EXPECT_EQ(form->printInfo(), settings);
    EXPECT_EQ(form->printView(), view);

    // Cancelled in the print panel: the text stays.
    kit::PrintOperation::printPanelHookForTesting() = [](QPrinter&) { return false; };
    form->orderFront();
    form->problemText()->setPlainText("Kept.");
    form->printButton()->click();
    EXPECT_EQ(form->problemText()->toPlainText().toStdString(), "Kept.");
    EXPECT_TRUE(received().empty());
}

}  // namespace
}  // namespace pellum
