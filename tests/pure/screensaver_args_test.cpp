// screensaver_args_test.cpp: what Windows may pass cragfield.scr, and the program's options
// each becomes with the stored settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/screensaver_args.h"
#include "app/io/options.h"

static SaverCommand parse(std::vector<const char*> args) {
    args.insert(args.begin(), "cragfield.scr");
    return parseSaverArguments(int(args.size()), args.data());
}

TEST(SaverArguments, EachSpellingWindowsUsesIsUnderstood) {
    const struct {
        std::vector<const char*> args;
        SaverMode mode;
        uint64_t window;
    } cases[] = {
        {{"/s"}, SaverMode::fullScreen, 0},
        {{"/S"}, SaverMode::fullScreen, 0},
        {{"-s"}, SaverMode::fullScreen, 0},
        {{"-S"}, SaverMode::fullScreen, 0},
        {{"/p", "1234"}, SaverMode::preview, 1234},
        {{"/P", "1234"}, SaverMode::preview, 1234},
        {{"/p:1234"}, SaverMode::preview, 1234},
        {{"-P:4294967295"}, SaverMode::preview, 4294967295u},
        {{"/c"}, SaverMode::settings, 0},
        {{"/C"}, SaverMode::settings, 0},
        {{"/c:5678"}, SaverMode::settings, 5678},
        {{"/c", "5678"}, SaverMode::settings, 5678},
        {{}, SaverMode::settings, 0},
    };
    for (const auto& c : cases) {
        const std::string line = c.args.empty() ? "(none)" : c.args[0];
        SaverCommand command = parse(c.args);
        EXPECT_EQ(command.mode, c.mode) << line << ": " << command.problem;
        EXPECT_EQ(command.window, c.window) << line;
        EXPECT_EQ(command.problem, "") << line;
    }
}

TEST(SaverArguments, AnythingElseIsRefusedWithWhatIsWrong) {
    const struct {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{"garbage"},
         "expected /s (run), /p HWND (preview in that window) or /c (settings): "
         "garbage"},
        {{"/x"}, "expected /s (run), /p HWND"},
        {{"/"}, "expected /s (run)"},
        {{"/save"}, "expected /s (run)"},
        {{"/s", "7"}, "/s takes no value: 7"},
        {{"/s:7"}, "/s takes no value: 7"},
        {{"/p"}, "/p needs the preview window's handle"},
        {{"/p:"}, "/p: expected a window handle, a decimal number: "},
        {{"/p", "0"}, "/p: expected a window handle"},
        {{"/p", "12ab"}, "/p: expected a window handle, a decimal number: 12ab"},
        {{"/p", "-5"}, "/p: expected a window handle"},
        {{"/p", "4294967296"}, "/p: expected a window handle"},
        {{"/c:x"}, "/c: expected a window handle"},
        {{"/p", "1234", "extra"}, "unexpected argument: extra"},
        {{"/s", "/p", "1"}, "unexpected argument: 1"},
    };
    for (const auto& c : cases) {
        SaverCommand command = parse(c.args);
        EXPECT_EQ(command.mode, SaverMode::bad) << c.args[0];
        EXPECT_NE(command.problem.find(c.says), std::string::npos)
            << c.args[0] << ": " << command.problem;
    }
}

TEST(SaverArguments, OnlyAnScrFileNameMakesAScreensaver) {
    EXPECT_TRUE(isSaverFileName("C:\\Windows\\System32\\cragfield.scr"));
    EXPECT_TRUE(isSaverFileName("C:\\Games\\CRAGFIELD.SCR"));
    EXPECT_TRUE(isSaverFileName("x.Scr"));
    EXPECT_FALSE(isSaverFileName("C:\\Games\\cragfield.exe"));
    EXPECT_FALSE(isSaverFileName("cragfield.scr.exe"));
    EXPECT_FALSE(isSaverFileName("scr"));
}

TEST(SaverArguments, RunAndPreviewBecomeTheProgramsOwnOptions) {
    SaverCommand run = parse({"/s"}), preview = parse({"/p", "1234"});
    SaverSettings random;
    using Args = std::vector<std::string>;
    EXPECT_EQ(saverProgramArguments(run, random, "cragfield.scr"),
              (Args{"cragfield.scr", "--no-error-boxes", "--screensaver"}));
    EXPECT_EQ(saverProgramArguments(preview, random, "cragfield.scr"),
              (Args{"cragfield.scr", "--no-error-boxes", "--window-id", "1234"}));
    SaverSettings fixed;
    fixed.randomSeed = false;
    fixed.seed = 4242;
    fixed.speed = 250;
    EXPECT_EQ(saverProgramArguments(run, fixed, "s"),
              (Args{"s", "--no-error-boxes", "--screensaver", "--seed", "4242", "--autopilot-speed",
                    "2.5"}));
    for (const auto& [percent, factor] :
         {std::pair{10u, "0.1"}, std::pair{33u, "0.33"}, std::pair{400u, "4"}}) {
        random.speed = percent;
        EXPECT_EQ(
            saverProgramArguments(preview, random, "s"),
            (Args{"s", "--no-error-boxes", "--window-id", "1234", "--autopilot-speed", factor}));
    }
    EXPECT_EQ(saverProgramArguments(parse({"/c"}), fixed, "s"), Args{}) << "no run to start";

    // A frame rate held by the render scale, for machines without a graphics card.
    SaverSettings held;
    held.targetFps = 15;
    EXPECT_EQ(saverProgramArguments(preview, held, "s"),
              (Args{"s", "--no-error-boxes", "--window-id", "1234", "--target-fps", "15"}));
    held.targetFps = 100000; // a hand-edited registry value
    EXPECT_EQ(sanitizeSaverSettings(held).targetFps, maxSaverTargetFps);

    // The monitors: each is the default and adds nothing; the preview is one window anyway.
    SaverSettings monitors;
    for (const auto& [use, word] :
         {std::pair{MonitorUse::primary, "primary"}, std::pair{MonitorUse::span, "span"}}) {
        monitors.monitors = use;
        EXPECT_EQ(saverProgramArguments(run, monitors, "s"),
                  (Args{"s", "--no-error-boxes", "--screensaver", "--monitors", word}));
        EXPECT_EQ(saverProgramArguments(preview, monitors, "s"),
                  (Args{"s", "--no-error-boxes", "--window-id", "1234"}));
    }
    monitors.monitors = MonitorUse(7); // a hand-edited registry value
    EXPECT_EQ(sanitizeSaverSettings(monitors).monitors, MonitorUse::each);
    // The time of day: as designed adds nothing; a random time or a passing day their options.
    const struct {
        uint32_t light, minutes;
        Args added;
    } times[] = {
        {saverDesignedLight, 10, {}},
        {saverRandomTime, 10, {"--time-of-day", "random"}},
        {saverPassingDay, 25, {"--day-length", "25"}},
    };
    for (const auto& t : times) {
        SaverSettings lit;
        lit.light = t.light;
        lit.dayMinutes = t.minutes;
        Args expected{"s", "--no-error-boxes", "--screensaver"};
        expected.insert(expected.end(), t.added.begin(), t.added.end());
        EXPECT_EQ(saverProgramArguments(run, lit, "s"), expected) << t.light;
    }

    // "Always the world of seed" chosen and the number left alone: the designed world, as the
    // Linux dialog names it.
    SaverSettings designed;
    designed.randomSeed = false;
    EXPECT_EQ(saverProgramArguments(run, designed, "s"),
              (Args{"s", "--no-error-boxes", "--screensaver", "--seed", "2323"}));
}

// Whatever the seed does, the rest of the command line is one the program takes today, at
// either end of the speed's range.
TEST(SaverArguments, TheOptionsWithoutTheSeedAreAcceptedByTheProgram) {
    for (const char* line : {"/s", "/p:77"})
        for (uint32_t speed : {minSaverSpeed, 100u, maxSaverSpeed}) {
            SaverSettings settings;
            settings.speed = speed;
            settings.targetFps = speed == 100 ? 0 : speed == minSaverSpeed ? 1 : maxSaverTargetFps;
            settings.monitors = speed == 100 ? MonitorUse::each : MonitorUse::span;
            // Each choice of the time of day, the passing day at either end of its range.
            settings.light = speed == 100 ? saverRandomTime : saverPassingDay;
            settings.dayMinutes = speed == minSaverSpeed ? 1 : maxSaverDayMinutes;
            std::vector<std::string> args =
                saverProgramArguments(parse({line}), settings, "cragfield.scr");
            std::vector<const char*> argv;
            for (const std::string& a : args) argv.push_back(a.c_str());
            Options options;
            testing::internal::CaptureStderr();
            const int status = parseOptions(int(argv.size()), argv.data(), &options);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(status, -1) << line << ": " << err;
            EXPECT_TRUE(options.noErrorBoxes) << line;
            EXPECT_EQ(options.screensaver, line[1] == 's') << line;
            EXPECT_EQ(options.hostWindow, line[1] == 'p' ? 77u : 0u) << line;
            EXPECT_EQ(options.autopilotSpeed, speed / 100.0) << line;
            EXPECT_TRUE(options.light.on) << line;
            EXPECT_EQ(options.timeOfDayRandom, speed == 100) << line;
        }
}

TEST(SaverSettingsValues, TypedNumbersAndStoredValuesStayInRange) {
    uint32_t value = 9;
    EXPECT_EQ(parseSaverNumber("0", 0, 4294967295u, &value), "");
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(parseSaverNumber("4294967295", 0, 4294967295u, &value), "");
    EXPECT_EQ(value, 4294967295u);
    const char* refused[] = {"", " 5", "5 ", "-1", "+1", "1.5", "x", "4294967296"};
    for (const char* text : refused) {
        value = 9;
        EXPECT_NE(parseSaverNumber(text, 0, 4294967295u, &value), "") << text;
        EXPECT_EQ(value, 9u) << text;
    }
    EXPECT_EQ(parseSaverNumber("9", minSaverSpeed, maxSaverSpeed, &value),
              "out of range: expected a whole number from 10 to 400");

    SaverSettings wild;
    wild.speed = 0;
    EXPECT_EQ(sanitizeSaverSettings(wild).speed, minSaverSpeed);
    wild.speed = 100000;
    EXPECT_EQ(sanitizeSaverSettings(wild).speed, maxSaverSpeed);
    wild.speed = 150;
    EXPECT_EQ(sanitizeSaverSettings(wild).speed, 150u);
    // A time of day no dialog writes is the designed one; the day's minutes stay in range.
    wild.light = 7;
    EXPECT_EQ(sanitizeSaverSettings(wild).light, saverDesignedLight);
    wild.light = saverPassingDay;
    wild.dayMinutes = 0;
    EXPECT_EQ(sanitizeSaverSettings(wild).dayMinutes, 1u);
    wild.dayMinutes = 100000;
    EXPECT_EQ(sanitizeSaverSettings(wild).dayMinutes, maxSaverDayMinutes);
    wild.dayMinutes = 45;
    EXPECT_EQ(sanitizeSaverSettings(wild).dayMinutes, 45u);
}
