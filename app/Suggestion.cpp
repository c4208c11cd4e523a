/*
 * Runs a form whose report goes out by mail or on paper. Either button records its route in
 * isSnailMail_ and then takes the same path: getMessage builds the sender's details,
 * subprocessOutput puts the problem text before them, and nextMail or reallyPrintSuggestion
 * delivers the whole. The result comes back as a bool, and only true clears and closes the form.
 * The program name and version are read from their cells, which orderFront fills, so the form
 * should be brought to the front before a report is made.
 */
#include "app/Suggestion.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppTamberDesign.h"
#include "app/TextPrintable.h"
#include "model/DefaultsAccess.h"
#include "model/SplashTimeMonitor.h"
#include "platform/appkit/PrintOperation.h"
#include "platform/graphics/PSContext.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(Suggestion, kit::Object, 0)

namespace {

constexpr std::size_t kLineLength = 95;

QString text(const char* key) { return QString::fromStdString(kit::localized("Pellum", key)); }

}  // namespace

// Defined here so that the header needs only a forward declaration and does not pull in
// TextPrintable.
struct Suggestion::PrintView : TextPrintable {};

Suggestion::Suggestion() {
    auto* contents = new QWidget;
    auto* column = new QVBoxLayout(contents);
    auto* form = new QFormLayout;
    nameCell_ = new QLineEdit;
    companyCell_ = new QLineEdit;
    appNameCell_ = new QLineEdit;
    versionCell_ = new QLineEdit;
    appNameCell_->setReadOnly(true);
    versionCell_->setReadOnly(true);
    form->addRow(text("Name"), nameCell_);
    form->addRow(text("Company"), companyCell_);
    form->addRow(text("App Name"), appNameCell_);
    form->addRow(text("Version"), versionCell_);
    column->addLayout(form);
    column->addWidget(new QLabel(text("Your suggestion or the problem:")));
    problemScrollText_ = new QPlainTextEdit;
    problemScrollText_->setMinimumSize(420, 200);
    column->addWidget(problemScrollText_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    printButton_ = new QPushButton(text("Print"));
    mailButton_ = new QPushButton(text("E-Mail"));
    mailButton_->setDefault(true);
    row->addWidget(printButton_);
    row->addWidget(mailButton_);
    column->addLayout(row);
    QObject::connect(mailButton_, &QPushButton::clicked, [this] { emailSuggestion(); });
    QObject::connect(printButton_, &QPushButton::clicked, [this] { printSuggestion(); });
    // The larger of hint and minimum is taken for each side: a hint of 440 by 400 gives 460 by
    // 400.
    const QSize size = contents->sizeHint().expandedTo({460, 380});
    window_ = kit::make<kit::Panel>(kit::Rect(240, 300, float(size.width()), float(size.height())),
                                    kit::localized("Pellum", "Suggestion"));
    contents->setParent(window_->widget());
    contents->resize(size);
    // setParent hides a widget, so it has to be shown again explicitly.
    contents->show();
}

// Defaulted here, where PrintView is complete, because the unique_ptr member must be able to
// delete it.
Suggestion::~Suggestion() = default;

Suggestion* Suggestion::new_() {
    static Suggestion* shared = [] {
        auto* s = new Suggestion;
        s->retain();  // kept for the process
        return s;
    }();
    return shared;
}

// The fallback goes through the string table too, so a translation can supply another address.
std::string Suggestion::supportAddress() {
    std::string set = TBGetDefaultStringValue("SupportEmail");
    return set.empty() ? kit::localized("Pellum", "support@pellum.org") : set;
}

std::string Suggestion::postalAddress() {
    return kit::localized("Pellum", "Pellum Support, 1 Drawing Lane, Springfield");
}

// The read-only cells are refreshed each time. Text left from a report that did not go out is
// selected, so typing replaces it while copying or sending it again still works.
void Suggestion::orderFront(kit::Object* sender) {
    (void)sender;
    versionCell_->setText(QString::fromStdString(SplashTimeMonitor::versionString()));
    appNameCell_->setText(QCoreApplication::applicationName());
    problemScrollText_->selectAll();
    window_->makeKeyAndOrderFront();
    problemScrollText_->setFocus();
}

void Suggestion::emailSuggestion(kit::Object*) {
    // Set before doitNow, since subprocessOutput reads it both for the header and for the choice
    // of route.
    isSnailMail_ = false;
    doitNow();
}

void Suggestion::printSuggestion(kit::Object*) {
    isSnailMail_ = true;
    doitNow();
}

bool Suggestion::doitNow() { return subprocessOutput("\n\n\tAdditional operating system/hardware info:"); }

std::string Suggestion::getMessage(bool snail) const {
    std::string m = snail ? "\n\nMail this to:\n" + postalAddress() + "\n" : std::string("\n");
    auto line = [&m](const char* label, const QLineEdit* cell) { m += label + cell->text().toStdString() + "\n"; };
    // The labels are padded to eleven characters each, which lines the values up in a fixed-width
    // font such as the Courier used for printing.
    line("Name       ", nameCell_);
    line("Company    ", companyCell_);
    line("App Name   ", appNameCell_);
    line("Version #  ", versionCell_);
    return m + "\n";
}

bool Suggestion::subprocessOutput(const std::string& extra) {
    std::string message = getMessage(isSnailMail_) + extra + "\n";
    std::string full = problemScrollText_->toPlainText().toStdString() + "\n\n" + message;
    bool done = isSnailMail_ ? reallyPrintSuggestion(full) : nextMail(full);
    // What the user wrote stays until it went out.
    if (!done) return false;
    problemScrollText_->clear();
    window_->orderOut();
    return true;
}

// False when there is no application object as well as when sending fails; either way the form
// stays open with its text.
bool Suggestion::nextMail(const std::string& body) {
    std::string subject = QCoreApplication::applicationName().toStdString() + " " + SplashTimeMonitor::versionString();
    AppTamberDesign* app = AppTamberDesign::shared();
    return app && app->sendMailToSubjectBody(supportAddress(), subject, body);
}

// The field is a plain Object reference because the header only declares PrintInfo. The cast holds
// as long as reallyPrintSuggestion, which stores a PrintInfo, is the one place that sets it;
// before the first print this is null.
PrintInfo* Suggestion::printInfo() const { return static_cast<PrintInfo*>(printInfo_.get()); }

bool Suggestion::reallyPrintSuggestion(const std::string& t) {
    if (!printInfo_) {
        AppTamberDesign* app = AppTamberDesign::shared();
        kit::Ref<PrintInfo> info = app ? app->defaultPrintInfo() : kit::make<PrintInfo>();
        info->leftMargin = info->rightMargin = info->topMargin = info->bottomMargin = 36;
        printInfo_ = info;
    }
    if (!printView_) printView_ = std::make_unique<PrintView>();
    // Page size, margin and lines are set again for every print, since the view is reused and
    // would otherwise keep the previous report. The margin repeats the 36 given to the print info,
    // because the view lays out its pages from its own field.
    printView_->paper = printInfo()->paperSize;
    printView_->margin = 36;
    printView_->title = "Suggestion";
    printView_->lines = TextPrintable::linesOf(t, kLineLength);
    kit::Ref<kit::PrintOperation> op = kit::PrintOperation::printOperationWithView(printView_.get());
    return op->runOperation();
}

}  // namespace pellum
