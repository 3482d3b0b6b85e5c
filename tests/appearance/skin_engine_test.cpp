// The generated skin engine through our loader, its self-checks, the built-in skin
// resource, and attaching a skin to the program's windows.

#include "appearance/embedded_skin.h"
#include "appearance/skin.h"
#include "appearance/skin_engine.h"
#include "appearance/skin_engine_abi.h"
#include "appearance/skin_resource.h"
#include "appearance/skins.h"
#include "pe_builder.h"
#include "platform/module/fake_module_memory.h"
#include "platform/module/le_bytes.h"
#include "shell/form_builders.h"
#include "shell/forms.h"

#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

using namespace appearance;

using Image = std::vector<std::uint8_t>;

Image engineBytes() {
    std::span<const std::uint8_t> image = embeddedSkinEngine();
    return Image(image.begin(), image.end());
}

// The engine on simulated memory, with its routines and the kernel32 stand-in.
struct EngineOnFakeMemory : ::testing::Test {
    FakeModuleMemory memory;
    CallGate gate{memory};
    StandInLibraries libraries{gate};
    ModulePlatform platform{memory, gate, libraries};
    std::vector<std::array<std::uint32_t, 6>> attaches;

    void SetUp() override {
        registerSkinEngineRoutines(gate);
        libraries.add("kernel32.dll", "GetTickCount", [](const NativeCall&) { return 5u; });
        gate.registerRoutine(kEngineAttachRoutine, [this](const NativeCall& call) {
            attaches.push_back(
                {call.arg(0), call.arg(1), call.arg(2), call.arg(3), call.arg(4), call.arg(5)});
            return 1u;
        });
    }
};

TEST_F(EngineOnFakeMemory, LoadsAtEitherBaseWithItsImportBoundAndItsExportFound) {
    for (bool preferredTaken : {false, true}) {
        SCOPED_TRACE(preferredTaken ? "another base" : "preferred base");
        memory.refuseExact = preferredTaken;
        MemoryLibrary engine(platform);
        ASSERT_TRUE(engine.loadImage(engineBytes())) << "the entry's self-check passed";
        std::uint32_t base = engine.imageBase();
        EXPECT_EQ(base == 0x10000000u, !preferredTaken);
        std::span<const std::uint8_t> image = memory.region(base).from(base);
        EXPECT_EQ(le::u32(image, kSkinEngineLayout.tickSlotRva),
                  libraries.procAddress(libraries.loadLibrary("kernel32"), "GetTickCount"));
        std::uint32_t attach = engine.findExport("SkinH_AttachRes");
        EXPECT_EQ(gate.routineAt(attach), kEngineAttachRoutine);
        EXPECT_EQ(engine.findExport("1"), attach);
        EXPECT_EQ(engine.findExport("skinh_attachres"), 0u);
        EXPECT_EQ(engine.entryPointAddress(), base + kSkinEngineLayout.entryRva);
        EXPECT_TRUE(engine.unloadImage());
    }
}

TEST_F(EngineOnFakeMemory, RefusesToAttachWhenMappedWrongly) {
    // Without its relocations the self-pointer is wrong at another base; without the
    // kernel32 stand-in the import cannot be bound.
    const Image good = engineBytes();
    const std::uint32_t nt = *le::u32(good, 60);
    Image noRelocations = good;
    le::put32(noRelocations, nt + pe::kDirectories + 8 * pe::kRelocationDirectory + 4, 0);
    memory.refuseExact = true;
    MemoryLibrary engine(platform);
    EXPECT_FALSE(engine.loadImage(noRelocations));
    memory.refuseExact = false;
    EXPECT_TRUE(engine.loadImage(noRelocations)) << "at its preferred base nothing moves";
    EXPECT_TRUE(engine.unloadImage());

    FakeModuleMemory bare;
    CallGate bareGate{bare};
    StandInLibraries none{bareGate};
    registerSkinEngineRoutines(bareGate);
    ModulePlatform withoutKernel32{bare, bareGate, none};
    MemoryLibrary orphan(withoutKernel32);
    EXPECT_FALSE(orphan.loadImage(good));
    EXPECT_EQ(bare.liveBlocks(), 0u);
}

TEST(SkinResourceTest, TheBuiltInSkinIsOurFormatAtItsFixedSize) {
    std::span<const std::uint8_t> resource = builtInSkinResource();
    ASSERT_EQ(resource.size(), 8224u);
    EXPECT_TRUE(std::equal(resource.begin(), resource.begin() + 4, ".SHE"));
    std::optional<SkinResource> skin = decodeSkinResource(resource);
    ASSERT_TRUE(skin.has_value());
    EXPECT_FALSE(skin->palette.empty());
    EXPECT_NE(skin->styleSheet.find("QPushButton"), std::string::npos);
    EXPECT_EQ(encodeSkinResource(*skin), Image(resource.begin(), resource.end()));
}

TEST(SkinResourceTest, DamagedResourcesAreRefused) {
    SkinResource skin{{{SkinRole::Window, 0x123456}, {SkinRole::Text, 0x654321}}, "QWidget {}"};
    const Image good = encodeSkinResource(skin);
    ASSERT_EQ(decodeSkinResource(good), skin);
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
        int width;
    };
    for (Case c : {Case{"magic", 0, 'X', 1}, Case{"version", 4, 2, 2},
                   Case{"colour count past the end", 6, 0xFFFF, 2},
                   Case{"style sheet past the end", 8, 0x7FFFFFFF, 4},
                   Case{"unknown role", 12, static_cast<std::uint32_t>(SkinRole::Count), 4}}) {
        SCOPED_TRACE(c.name);
        Image bytes = good;
        if (c.width == 1)
            bytes[c.offset] = static_cast<std::uint8_t>(c.value);
        else if (c.width == 2)
            le::put16(bytes, c.offset, static_cast<std::uint16_t>(c.value));
        else
            le::put32(bytes, c.offset, c.value);
        EXPECT_EQ(decodeSkinResource(bytes), std::nullopt);
    }
    EXPECT_EQ(decodeSkinResource(std::span(good).first(11)), std::nullopt) << "cut header";
    EXPECT_TRUE(encodeSkinResource({{}, std::string(kSkinResourceSize, 'x')}).empty())
        << "does not fit";
}

TEST(ShiftColourTest, HueTurnsSaturationAndBrightnessMove) {
    struct Case {
        const char* name;
        QColor colour;
        int hue, saturation, brightness;
        QColor expected;
    };
    for (const Case& c : {
             Case{"no shift", QColor(12, 34, 56), 0, 0, 0, QColor(12, 34, 56)},
             Case{"red turned a third", QColor(255, 0, 0), 120, 0, 0, QColor(0, 255, 0)},
             Case{"red turned back a third", QColor(255, 0, 0), -120, 0, 0, QColor(0, 0, 255)},
             Case{"full turn", QColor(255, 0, 0), 720, 0, 0, QColor(255, 0, 0)},
             Case{"no saturation", QColor(255, 0, 0), 0, -100, 0, QColor(255, 255, 255)},
             Case{"darkest", QColor(255, 0, 0), 0, 0, -100, QColor(0, 0, 0)},
             Case{"grey has no hue", QColor(128, 128, 128), 90, 0, 0, QColor(128, 128, 128)},
             Case{"beyond the range", QColor(0, 0, 0), INT_MIN, INT_MAX, INT_MAX,
                  QColor(255, 255, 255)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shiftColour(c.colour, c.hue, c.saturation, c.brightness).rgb(), c.expected.rgb());
    }
}

// The program's own engine, on the process's module memory.
class AttachTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A button of the main window beside the skin label.
        setMainWindowPanels({appearance::buildPanel, [](Form& window) {
                                 playButton = button(&window, "播放", 437, 120, 45, 24, "播放");
                             }});
        LoadForm(FormId::Main, nullptr, false);
        defaultPalette = new QPalette(QApplication::palette());
        loadSkinEngine();
    }
    void TearDown() override {
        QApplication::setPalette(*defaultPalette);
        qApp->setStyleSheet({});
        registerSkinEngineRoutines(skinEngine().platform().gate);
        if (skinEngine().imageBase() == 0)
            loadSkinEngine();
    }
    static SkinResource builtIn() { return *decodeSkinResource(builtInSkinResource()); }
    static QColor colourOf(SkinRole role) {
        for (const SkinColour& c : builtIn().palette)
            if (c.role == role)
                return toQColor(static_cast<int>(c.rgb));
        return {};
    }
    static inline QPalette* defaultPalette = nullptr;
    static inline QPushButton* playButton = nullptr;
};

TEST_F(AttachTest, TheBuiltInSkinRecoloursTheWindows) {
    ASSERT_NE(skinEngine().imageBase(), 0u);
    ASSERT_NE(defaultPalette->color(QPalette::Window), colourOf(SkinRole::Window));
    attachBuiltInSkin();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), colourOf(SkinRole::Window));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), colourOf(SkinRole::Highlight));
    EXPECT_EQ(mainForm().palette().color(QPalette::Window), colourOf(SkinRole::Window));
    EXPECT_EQ(playButton->palette().color(QPalette::Button), colourOf(SkinRole::Button));
    EXPECT_EQ(qApp->styleSheet(), QString::fromStdString(builtIn().styleSheet));
}

TEST_F(AttachTest, TransparentLabelsKeepTheirOwnTextColourUnderTheSkin) {
    TransparentLabel* label = appearance::skinLabel();
    label->setTextColour(0x0000FF); // red
    attachBuiltInSkin();
    QApplication::processEvents();
    const QImage drawn = label->grab().toImage();
    bool red = false;
    for (int y = 0; y < drawn.height() && !red; ++y)
        for (int x = 0; x < drawn.width() && !red; ++x)
            red = drawn.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red) << "the caption is drawn in the label's colour";
    label->setTextColour(0);
}

TEST_F(AttachTest, HueSaturationAndBrightnessShiftThePalette) {
    Bytes resource(builtInSkinResource().begin(), builtInSkinResource().end());
    attachSkinResource(skinEngine(), resource, "", 120, 10, -20);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
              shiftColour(colourOf(SkinRole::Highlight), 120, 10, -20));
    EXPECT_NE(QApplication::palette().color(QPalette::Highlight), colourOf(SkinRole::Highlight));
}

TEST_F(AttachTest, TheEngineGetsTheResourceByAddressAndThePasswordOrNull) {
    struct Seen {
        Bytes resource;
        std::uint32_t passwordAddress;
        Text password;
        std::int32_t hue, saturation, brightness;
    };
    std::vector<Seen> seen;
    skinEngine().platform().gate.registerRoutine(kEngineAttachRoutine, [&](const NativeCall& call) {
        auto from = [&](std::uint32_t at) { return call.memory.region(at).from(at); };
        std::span<const std::uint8_t> bytes = from(call.arg(0)).first(call.arg(1));
        seen.push_back({Bytes(bytes.begin(), bytes.end()), call.arg(2),
                        le::cString(from(call.arg(2)), 0, 100).value_or(""),
                        static_cast<std::int32_t>(call.arg(3)),
                        static_cast<std::int32_t>(call.arg(4)),
                        static_cast<std::int32_t>(call.arg(5))});
        return 1u;
    });
    Bytes resource = {'.', 'S', 'H', 'E', 1, 2, 3};
    attachSkinResource(skinEngine(), resource, "", 0, 0, 0);
    attachSkinResource(skinEngine(), resource, "秘密", -5, 6, -7);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].resource, resource);
    EXPECT_EQ(seen[0].passwordAddress, 0u) << "an empty password is a null pointer";
    EXPECT_EQ(seen[1].password, "秘密");
    EXPECT_EQ(seen[1].hue, -5);
    EXPECT_EQ(seen[1].saturation, 6);
    EXPECT_EQ(seen[1].brightness, -7);
}

TEST_F(AttachTest, NothingIsCalledWithoutAMappedEngineOrWithADamagedResource) {
    Bytes damaged(builtInSkinResource().begin(), builtInSkinResource().end());
    damaged[0] = 'X';
    attachSkinResource(skinEngine(), damaged, "", 0, 0, 0);
    EXPECT_EQ(QApplication::palette(), *defaultPalette);
    releaseSkin(); // the clean-up's release: the program holds no engine from then on
    ASSERT_EQ(skinEngine().imageBase(), 0u);
    EXPECT_EQ(skinEngine().findExport("SkinH_AttachRes"), 0u);
    attachBuiltInSkin();
    EXPECT_EQ(QApplication::palette(), *defaultPalette);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

} // namespace
