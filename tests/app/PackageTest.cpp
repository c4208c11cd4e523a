// The document package: round trips of multi-page documents, older archive versions,
// and damaged packages that open to an alert and leave every file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "app/DocumentPackage.h"
#include "app/DocumentVellix.h"
#include "canvas/PRecord.h"
#include "canvas/PatternLibrary.h"
#include "canvas/PageHtmlManager.h"
#include "panels/Pattern.h"
#include "platform/appkit/Alert.h"
#include "platform/foundation/List.h"

namespace pellum {

// A page list that claims more pages than it holds.
class OverCountArray : public kit::Array {
    KIT_CLASS(OverCountArray)
public:
    using kit::Array::Array;
    OverCountArray() = default;
    void encodeWithCoder(kit::Archiver& c) const override {
        // The count says 100000, but only the objects really held follow, one in the test below. A
        // reader that goes by the count runs out of data.
        c.encode("i", 100000);
        for (const auto& o : objects()) c.encodeObject(o);
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(OverCountArray, kit::Array, 0)

// A graphic whose class name the test changes in the bytes into one nobody knows.
class PackageProbeGraphic : public Graphic {
    KIT_CLASS(PackageProbeGraphic)
};
KIT_DEFINE_ARCHIVABLE_CLASS(PackageProbeGraphic, Graphic, 0)

namespace {

// Every plain graphic class built so far that the registry knows.
std::vector<kit::Ref<Graphic>> graphicsOfEveryClass(float dx) {
    std::vector<kit::Ref<Graphic>> list;
    float x = dx;
    for (const char* name : {"Rectangle", "Circle", "RoundBox", "Line", "Curve", "Curve2", "CurveUp", "StraightLine",
                             "BoxGraphic", "Graphic"}) {
        const kit::Class* c = kit::Class::named(name);
        // A name that isn't registered or can't be created is skipped, so the length of the list
        // isn't fixed. Checks compare it with the source document, not with a number.
        if (!c || !c->canCreate()) continue;
        kit::Ref<Graphic> g(kit::cast<Graphic>(c->create()));
        if (!g) continue;
        g->init();
        // Bounds differ for each graphic: with dx 10 the first lies at (10, 5), the second at (55,
        // 27.5).
        g->setBounds({x, x / 2, 40, 30});
        x += 45;
        list.push_back(g);
    }
    return list;
}

DocumentContents threePageDocument() {
    DocumentContents doc;
    doc.printInfo = kit::make<PrintInfoArchive>();
    doc.printInfo->landscape = true;
    doc.printInfo->leftMargin = 36;
    doc.contentRect = {40, 50, 600, 700};
    doc.currentPage = 1;
    for (int i = 0; i < 3; ++i) {
        auto page = kit::make<GraphicView>(kit::Rect(0, 0, 612, 792));
        // Pages start their graphics at 10, 20 and 30 and use grid spacings 8, 9 and 10, so pages
        // that come back swapped or repeated don't compare equal.
        for (auto& g : graphicsOfEveryClass(10.0f * static_cast<float>(i + 1))) page->mutableGlist().push_back(g);
        page->setGridSpacing(static_cast<float>(8 + i));
        page->setPageTitle("Page " + std::to_string(i + 1));
        doc.pages.push_back(page);
    }
    doc.masterRecord = defaultPageRecord();
    doc.masterRecord->setHeader("<P>head</P>");
    return doc;
}

void expectSamePages(const DocumentContents& a, const DocumentContents& b) {
    // An ASSERT in a helper leaves only the helper; the calling test goes on. It still keeps the
    // loops from indexing past the shorter list.
    ASSERT_EQ(a.pages.size(), b.pages.size());
    for (std::size_t p = 0; p < a.pages.size(); ++p) {
        const auto& ga = a.pages[p]->glist();
        const auto& gb = b.pages[p]->glist();
        ASSERT_EQ(ga.size(), gb.size()) << p;
        for (std::size_t i = 0; i < ga.size(); ++i) {
            EXPECT_EQ(ga[i]->className(), gb[i]->className()) << p << "/" << i;
            EXPECT_EQ(ga[i]->identifier(), gb[i]->identifier()) << p << "/" << i;
            EXPECT_TRUE(ga[i]->isEqual(gb[i].get())) << p << "/" << i << " " << ga[i]->className();
        }
        EXPECT_EQ(a.pages[p]->pageTitle(), b.pages[p]->pageTitle());
        EXPECT_EQ(a.pages[p]->gridSpacingRegardless(), b.pages[p]->gridSpacingRegardless());
        EXPECT_EQ(a.pages[p]->frame(), b.pages[p]->frame());
    }
}

kit::Bytes fileBytes(const QString& path) {
    QFile f(path);
    // A file that can't be opened reads as empty, which a comparison with non-empty data reports
    // as a difference.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray b = f.readAll();
    return kit::Bytes(b.begin(), b.end());
}

void putFile(const QString& path, const kit::Bytes& data) {
    // Opening for writing alone empties an existing file. The QFile closes when the function
    // returns, so a caller can read the file right after.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
}

class Package : public ::testing::Test {
protected:
    void SetUp() override {
        // Needed before each test, because some tests point the shared library at a local writer
        // object.
        Pattern::registerLibrary();
        kit::setAlertHook([this](const kit::AlertRequest& r) {
            alerts.push_back(r);
            return int(kit::AlertDefaultReturn);
        });
    }
    // The hook captures this fixture and must not outlive it.
    void TearDown() override { kit::setAlertHook(nullptr); }
    QString path(const char* name) const { return dir.filePath(name); }
    // Each test gets its own directory, removed with the fixture, so file names can repeat between
    // tests.
    QTemporaryDir dir;
    std::vector<kit::AlertRequest> alerts;
};

}  // namespace

TEST_F(Package, ThreePagesSaveAndReopenEqual) {
    DocumentContents doc = threePageDocument();
    const std::string where = path("Letter.pellum").toStdString();
    FileResult saved = saveDocumentPackage(where, doc, false);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.paths.package, where);
    EXPECT_TRUE(QFileInfo(path("Letter.pellum/document.pellum")).isFile());
    EXPECT_EQ(QDir(path("Letter.pellum")).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no stray temporary

    const int highest = highestIdentifier(doc.pages);
    DocumentContents back;
    FileResult read = readDocumentFile(where, back);
    ASSERT_TRUE(read.ok) << read.error;
    expectSamePages(doc, back);
    EXPECT_EQ(back.currentPage, 1);
    EXPECT_EQ(back.contentRect, doc.contentRect);
    EXPECT_TRUE(back.printInfo->isEqual(doc.printInfo.get()));
    ASSERT_TRUE(back.masterRecord);
    EXPECT_TRUE(back.masterRecord->isEqual(doc.masterRecord.get()));
    // The counter must not lie below an identifier in use, or a graphic made later could repeat
    // one from the document.
    EXPECT_GE(Graphic::currentGraphicIdentifier(), highest);

    // Opening the archive inside by its own path names the package.
    PackagePaths paths = packagePathsForOpening(where + "/document.pellum");
    EXPECT_EQ(paths.package, where);
    EXPECT_EQ(paths.documentPath(), where);
}

TEST_F(Package, PlainFileStaysPlain) {
    DocumentContents doc = threePageDocument();
    const std::string plain = path("Single.pellum").toStdString();
    // The bare archive is written as a file, with no package directory around it.
    putFile(QString::fromStdString(plain), archiveDocument(doc));
    // Going from three pages to two lets the last check tell the new contents from the old.
    doc.pages.pop_back();
    FileResult saved = saveDocumentPackage(plain, doc, true);
    ASSERT_TRUE(saved.ok) << saved.error;
    // An empty package path marks a document that is a single file.
    EXPECT_TRUE(saved.paths.package.empty());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(plain)).isFile());
    DocumentContents back;
    ASSERT_TRUE(readDocumentFile(plain, back).ok);
    EXPECT_EQ(back.pages.size(), 2u);
}

namespace {

// Writes the document in the layout of an older format version.
kit::Bytes olderArchive(const DocumentContents& doc, int version, bool webBlock = false, int counter = 900000) {
    // The fields have a fixed order, and the version decides where they end. Version 7, for
    // example, writes version, print info, content rect, current page, pages, master record and
    // counter. A reader must take them in the same order, so a change here has to match
    // loadDocument.
    kit::Archiver c;
    auto pages = kit::make<kit::List>();
    for (const auto& p : doc.pages) pages->addObject(p);
    c.encode("i", version);
    c.encodeRootObject(doc.printInfo.get());
    c.encodeRect(doc.contentRect);
    // Up to version 3 a document is one page: no page index and no list, only the first page.
    if (version <= 3) {
        c.encodeObject(doc.pages.front());
        return c.archiverData();
    }
    c.encode("i", doc.currentPage);
    c.encodeRootObject(pages.get());
    if (version == 5) {
        // Only version 5 has this flag, which says whether the page records and the master record
        // follow. From version 6 on the master record is written without a flag.
        c.encode("C", webBlock);
        if (webBlock) {
            auto list = kit::make<kit::List>();
            for (std::size_t i = 0; i < doc.pages.size(); ++i) {
                auto r = defaultPageRecord();
                // Gives the records 10, 11 and 12, so each one can be traced to its page.
                r->setTextTOC(static_cast<int>(i) + 10);
                list->addObject(kit::make<PRecord>()->initForPRecord(r.get()));
            }
            c.encode("@@", list, doc.masterRecord);
        }
    }
    if (version >= 6) c.encode("@", doc.masterRecord);
    if (version >= 7) c.encode("i", counter);
    return c.archiverData();
}

}  // namespace

TEST_F(Package, EveryStoredVersionReads) {
    DocumentContents doc = threePageDocument();
    for (int v : {2, 3, 4, 5, 6, 7}) {
        // The web block is asked for only with version 5, so its master record is present there as
        // well.
        DocumentContents back = loadDocument(olderArchive(doc, v, v == 5));
        SCOPED_TRACE(v);
        EXPECT_EQ(back.version, v);
        EXPECT_EQ(back.pages.size(), v <= 3 ? 1u : 3u);
        // The source document is on page index 1, but versions 2 and 3 don't store it and read
        // back as 0.
        EXPECT_EQ(back.currentPage, v <= 3 ? 0 : 1);
        EXPECT_EQ(static_cast<bool>(back.masterRecord), v >= 5);
        if (v == 5) {
            ASSERT_EQ(back.pageRecords.size(), 3u);
            ASSERT_TRUE(back.pageRecords[2]);
            EXPECT_EQ(back.pageRecords[2]->textTOC(), 12);
        }
        if (v >= 7) {
            EXPECT_EQ(back.identifierCounter, 900000);
            EXPECT_GE(Graphic::currentGraphicIdentifier(), 900000);
        } else {
            // Versions before 7 store no counter, and 0 stands for that.
            EXPECT_EQ(back.identifierCounter, 0);
        }
    }
}

TEST_F(Package, PrintInfoWithoutPaperTakesThePageSize) {
    DocumentContents doc = threePageDocument();
    doc.printInfo->hasPaperSize = false;
    // Starts out wrong on purpose: the page is 800 by 500, wider than high, so the repair has to
    // turn landscape on.
    doc.printInfo->landscape = false;
    auto wide = kit::make<GraphicView>(kit::Rect(0, 0, 800, 500));
    doc.pages = {wide};
    // The list now has one page, so the old index 1 would point past its end.
    doc.currentPage = 0;
    DocumentContents back = loadDocument(archiveDocument(doc));
    EXPECT_TRUE(back.printInfoRepaired);
    EXPECT_EQ(back.printInfo->paperSize, kit::Size(800, 500));
    EXPECT_TRUE(back.printInfo->landscape);
}

TEST_F(Package, DamagedPackagesAlertAndChangeNothing) {
    DocumentContents doc = threePageDocument();
    // Puts the probe's class name into the archive bytes, where unknownClass looks for it.
    doc.pages.front()->mutableGlist().push_front(kit::make<PackageProbeGraphic>());
    const kit::Bytes good = archiveDocument(doc);

    auto overCount = [&] {
        kit::Archiver c;
        // Version 6 layout up to the page list. The list holds one page and claims 100000.
        c.encode("i", 6);
        c.encodeRootObject(doc.printInfo.get());
        c.encodeRect(doc.contentRect);
        c.encode("i", 0);
        auto pages = kit::make<OverCountArray>(std::vector<kit::Ref<kit::Object>>{doc.pages.front()});
        c.encodeRootObject(pages.get());
        return c.archiverData();
    };
    auto unknownClass = [&] {
        kit::Bytes b = good;
        // Both names have 19 characters, so the swap moves no other byte and the unknown class is
        // the only damage.
        const std::string from = "PackageProbeGraphic", to = "NoSuchGraphicClass1";
        auto it = std::search(b.begin(), b.end(), from.begin(), from.end());
        EXPECT_NE(it, b.end());
        std::copy(to.begin(), to.end(), it);
        return b;
    };
    kit::Bytes wrongMagic = good;
    // An exclusive or with a non-zero value surely changes the byte, whatever it was.
    wrongMagic[0] ^= 0x5a;
    // Each case becomes a package directory of its own. With writeArchive false the directory
    // stays empty, which is the missing archive.
    struct Case {
        const char* name;
        kit::Bytes data;
        bool writeArchive;
    } cases[] = {
        {"truncated", kit::Bytes(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3)), true},
        {"wrong magic", wrongMagic, true},
        {"page count beyond the data", overCount(), true},
        {"unknown class", unknownClass(), true},
        {"missing document.pellum", {}, false},
    };
    int n = 0;
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString package = dir.filePath(QString("Damaged%1.pellum").arg(n++));
        ASSERT_TRUE(QDir().mkpath(package));
        if (k.writeArchive) putFile(package + "/document.pellum", k.data);
        // Taken anew for each case: a read that fails halfway must not have moved the counter,
        // even if it got through some graphics.
        const int counter = Graphic::currentGraphicIdentifier();
        alerts.clear();
        DocumentContents out;
        EXPECT_FALSE(openDocumentFileWithAlert(package.toStdString(), out));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Open");
        EXPECT_NE(alerts[0].message.find("Can't open file."), std::string::npos);
        EXPECT_NE(alerts[0].message.find(package.toStdString()), std::string::npos);
        EXPECT_EQ(Graphic::currentGraphicIdentifier(), counter);
        if (k.writeArchive) {
            EXPECT_EQ(fileBytes(package + "/document.pellum"), k.data);
        }
        // Hidden entries count too, so a temporary or backup file left by the failed open would
        // show up here.
        EXPECT_EQ(QDir(package).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                  k.writeArchive ? 1 : 0);
    }
}

namespace {

// A graphic filled with a pattern, and a library that knows only that pattern, for writing.
class PackagePatternGraphic : public Graphic {
    KIT_CLASS(PackagePatternGraphic)
public:
    bool usePattern() const override { return true; }
    std::string patternName() const override { return usedName; }
    // One name for all instances, asked for at the time of use. A test can switch it before
    // archiving, and has to put it back for the tests that run after it.
    static inline std::string usedName = "PackageOnlyInDamagedDoc";
};

class WriterLibrary : public PatternLibrary {
public:
    explicit WriterLibrary(const std::string& name) {
        float box[4] = {0, 0, 10, 10};
        // A minimal pattern under the given name: a 10 by 10 box, steps of 5 and no graphics.
        pattern = kit::make<Pattern>();
        pattern->initPatternNameBboxTilingTypeXStepYStepAndGraphics(name, box, 1, 5, 5, kit::Array::array());
    }
    kit::Ref<Pattern> pattern;
    kit::Ref<kit::Object> patternForName(const std::string& n) override {
        return n == pattern->patternName() ? kit::Ref<kit::Object>(pattern) : nullptr;
    }
    // Refuses additions, so this library keeps knowing its one pattern.
    bool addPattern(kit::Object*) override { return false; }
    std::string nameOfPattern(const kit::Object* o) const override {
        auto* p = kit::cast<Pattern>(const_cast<kit::Object*>(o));
        // An object that isn't a Pattern gets an empty name.
        return p ? p->patternName() : "";
    }
    void initProcInServer(kit::Object*) override {}
    void setInitialized(kit::Object*, bool) override {}
};

}  // namespace

KIT_DEFINE_ARCHIVABLE_CLASS(PackagePatternGraphic, Graphic, 0)

TEST_F(Package, FailedReadLoadsNoPatterns) {
    WriterLibrary writer("PackageOnlyInDamagedDoc");
    DocumentContents doc = threePageDocument();
    doc.pages.front()->mutableGlist().push_back(kit::make<PackagePatternGraphic>());
    // The writer is in place only while archiving. It is a local object, so the real library must
    // be registered again before the test ends, and the checks below must ask that one.
    PatternLibrary::setShared(&writer);
    kit::Bytes data = archiveDocument(doc);
    Pattern::registerLibrary();

    // The web master record follows the pages: a document cut inside it is not read.
    kit::Bytes cut(data.begin(), data.end() - 40);
    EXPECT_THROW(loadDocument(cut), kit::ArchiveError);
    // The pages, with the pattern graphic among them, come before the cut. Patterns met on the way
    // must therefore wait until the whole document has been read.
    EXPECT_FALSE(Pattern::patternExists("PackageOnlyInDamagedDoc"));
    // The uncut data does bring the pattern, which shows that the check above didn't pass merely
    // because the archive lacked it.
    loadDocument(data);
    EXPECT_TRUE(Pattern::patternExists("PackageOnlyInDamagedDoc"));
}

}  // namespace pellum

namespace pellum {

// A document read whole but refused (its pages are no document pages) leaves the
// identifier counter and the pattern library as they were.
TEST_F(Package, RefusedDocumentCommitsNeitherCounterNorPatterns) {
    // A name of its own, because the other pattern test loads its pattern into a library that
    // outlives the test.
    WriterLibrary writer("PackageOnlyInRefusedDoc");
    PackagePatternGraphic::usedName = "PackageOnlyInRefusedDoc";
    DocumentContents doc = threePageDocument();
    doc.pages.front()->mutableGlist().push_back(kit::make<PackagePatternGraphic>());
    // Taken after all the graphics are made, so the stored counter + 100000 lies above the present
    // value and a commit would be noticed.
    const int counter = Graphic::currentGraphicIdentifier();
    PatternLibrary::setShared(&writer);
    // Version 7 is the layout that carries a counter. The pages are plain GraphicView objects,
    // which the archive reads but the document refuses.
    const kit::Bytes data = olderArchive(doc, 7, false, counter + 100000);
    Pattern::registerLibrary();
    PackagePatternGraphic::usedName = "PackageOnlyInDamagedDoc";
    const QString file = path("Foreign.pellum");
    putFile(file, data);

    EXPECT_FALSE(DocumentVellix::newFromFile(file.toStdString()));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("is not a document page"), std::string::npos);
    EXPECT_EQ(Graphic::currentGraphicIdentifier(), counter);
    EXPECT_FALSE(Pattern::patternExists("PackageOnlyInRefusedDoc"));
    // Accepted, the same contents commit both.
    DocumentContents accepted = loadDocument(data);
    // Exactly the stored value: loadDocument commits it by itself, without a document window.
    EXPECT_EQ(Graphic::currentGraphicIdentifier(), counter + 100000);
    EXPECT_TRUE(Pattern::patternExists("PackageOnlyInRefusedDoc"));
}

// Files that are no regular files are refused at once with the reason; nothing waits.
TEST_F(Package, FifoAndDeviceAreRefusedWithoutWaiting) {
    const QString fifo = path("Pipe.pellum");
    // Nobody writes to this pipe, so an ordinary open for reading would block. The device in the
    // loop below never reaches an end, so reading it whole would not finish either.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const std::string& p : {fifo.toStdString(), std::string("/dev/zero")}) {
        alerts.clear();
        DocumentContents out;
        EXPECT_FALSE(openDocumentFileWithAlert(p, out));
        ASSERT_EQ(alerts.size(), 1u) << p;
        EXPECT_NE(alerts[0].message.find(p + ": is not a regular file"), std::string::npos) << alerts[0].message;
        // Pattern files and graphics-list files alike.
        EXPECT_FALSE(Pattern::readPatternFromFile(p)) << p;
        EXPECT_FALSE(GraphicView::graphicFromFile(p)) << p;
    }
}

}  // namespace pellum
