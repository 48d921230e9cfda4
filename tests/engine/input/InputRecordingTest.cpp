// Recording input as text and playing it back: every kind of event comes back in its frame with the
// same values, and lines that are not events are reported and skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplay.h"

namespace eng {
namespace {

// What a frame of input reads as, for comparing a run with its replay.
std::string snapshot(const Input& in) {
    // Flattens the input state into one string, so that two runs can be compared with a single
    // equality check and a failure prints both states. Only what is read here is compared; input
    // that is to survive a replay needs a field in this string.
    std::string s;
    for (Key k : {Key::F, Key::Space, Key::G, Key::W})
        s += std::string(keyName(k)) + (in.key(k) ? "1" : "0") + (in.keyDown(k) ? "d" : "") +
             (in.keyUp(k) ? "u" : "") + (in.keyRepeat(k) ? "r" : "") + " ";
    // std::to_string writes six decimals, so smaller differences in an axis do not show up here;
    // the recorded text is checked separately for those.
    s += "h" + std::to_string(in.axis("Horizontal")) + " v" + std::to_string(in.axis("Vertical"));
    s += " m" + std::to_string(in.mousePosition().x) + "," + std::to_string(in.mousePosition().y);
    s += in.mouseButton(MouseButton::Left) ? " L" : " -";
    s += " s" + std::to_string(in.scrollDelta().y) + " p" + std::to_string(in.pointerMotion().x);
    s += " t[" + in.textTyped() + "]";
    for (const Touch& t : in.touches())
        s += " f" + std::to_string(t.fingerId) + ":" + std::to_string(t.position.x) + "," +
             std::to_string(static_cast<int>(t.phase));
    s += in.gamepadButton(GamepadButton::South) ? " A" : " -";
    s += " x" + std::to_string(in.gamepadAxis(GamepadAxis::LeftX));
    return s;
}

// Drives one Input from a script while a recorder listens and keeps a snapshot of each frame. The
// recorded text is then parsed into a replay, which becomes the backend of a second Input, and its
// snapshots must match frame by frame.
TEST(InputRecording, AReplayReadsFrameForFrameLikeTheRecordedRun) {
    // Frame by frame, what a script does; the same script drives the recorded run.
    auto script = [](ScriptedInput& s, int frame) {
        switch (frame) {
            case 0:
                s.pressKey(Key::W);
                // Has more digits than a float keeps; the recorder writes 0.123456791, nine
                // significant digits, which is enough to get the same float back.
                s.setAxis("Horizontal", 0.123456789f);
                break;
            case 1:
                s.tapKey(Key::F);
                s.setMousePosition({640.5f, 360.25f});
                break;
            case 2:
                s.pressMouse(MouseButton::Left);
                s.scroll({0, 1});
                // A space, a backslash, a line break and non-ASCII letters: text that would break
                // a line-based, space-separated format if written raw.
                s.typeText("a b\\c\nسلام");
                break;
            case 3:
                s.touchDown(42, {100, 200});
                s.movePointer({3, -2});
                break;
            case 4:
                s.touchMove(42, {110, 205});
                s.releaseMouse(MouseButton::Left);
                break;
            case 5:
                s.touchUp(42);
                s.clearAxis("Horizontal");
                s.pressGamepad(GamepadButton::South);
                break;
            case 6:
                s.setGamepadAxis(GamepadAxis::LeftX, -0.75f);
                s.releaseKey(Key::W);
                break;
            case 7:
                s.releaseGamepad(GamepadButton::South);
                s.touchDown(7, {1, 2});
                break;
            case 8:
                s.touchCancel(7);
                break;
            default:
                break;
        }
    };
    InputRecorder recorder;
    Input recorded;
    recorded.setRecorder(&recorder);
    std::vector<std::string> seen;
    // The script ends at frame 8; the idle frames after it check that held keys and one-frame
    // states settle the same way in both runs.
    for (int f = 0; f < 12; ++f) {
        // Events are queued before update(), which makes them part of that frame: the key tapped
        // at f = 1 is recorded as "1 key F down".
        script(*recorded.scripted(), f);
        recorded.update(0.02f);
        seen.push_back(snapshot(recorded));
    }
    recorded.setRecorder(nullptr);
    EXPECT_GT(recorder.events(), 15u);
    EXPECT_NE(recorder.text().find("1 key F down\n"), std::string::npos) << recorder.text();
    EXPECT_NE(recorder.text().find("0 axis Horizontal 0.123456791\n"), std::string::npos) << recorder.text();

    // In place before parsing, so that complaints from both parsing and playback are caught by the
    // last check.
    LogCapture log;
    auto replay = InputReplay::parse(recorder.text(), "test");
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->badLines(), 0) << recorder.text();
    Input played;
    // The replay is handed over here, so its bad line count has to be read before this.
    played.setBackend(std::move(replay));
    for (int f = 0; f < 12; ++f) {
        // Uses the same step as the recording, so that anything depending on time advances
        // equally.
        played.update(0.02f);
        EXPECT_EQ(snapshot(played), seen[static_cast<size_t>(f)]) << "frame " << f;
    }
    EXPECT_FALSE(log.containsSubstring("InputReplay"));
}

TEST(InputRecording, LinesThatAreNotEventsAreReportedAndSkipped) {
    LogCapture log;
    const std::string text =
        "# a comment\n"
        "\n"
        "0 key F down\n"
        "1 key NoSuchKey down\n"  // unknown key
        "1 axis Vertical nan\n"   // not a finite number
        "x key F up\n"            // no frame
        "2 mouse-move 10\n"       // a number short
        "3 key F up\r\n"          // a line end from another system is fine
        "2 key G down\n"          // out of order
        "4 dance\n";
    auto replay = InputReplay::parse(text, "bug.input");
    ASSERT_NE(replay, nullptr);
    // The two kept events are F down in frame 0 and F up in frame 3. Comments and blank lines
    // count neither as events nor as bad lines, which leaves six bad ones.
    EXPECT_EQ(replay->events(), 2u);
    EXPECT_EQ(replay->badLines(), 6);
    EXPECT_TRUE(log.containsPrefix("InputReplay: bug.input:4: not an input event, skipped"));
    EXPECT_TRUE(log.containsPrefix("InputReplay: bug.input:9: frame 2 comes after frame 3"));
    Input in;
    in.setBackend(std::move(replay));
    in.update(0.02f);
    EXPECT_TRUE(in.keyDown(Key::F));
    // The first update played frame 0; three more reach frame 3, where F is released.
    for (int f = 1; f <= 3; ++f) in.update(0.02f);
    EXPECT_TRUE(in.keyUp(Key::F));
    EXPECT_FALSE(in.key(Key::G));
    // An unreadable file gives a null replay and a log line, so callers have to check the pointer
    // before using it.
    EXPECT_EQ(InputReplay::load("/nonexistent/run.input"), nullptr);
    EXPECT_TRUE(log.containsPrefix("InputReplay: cannot read /nonexistent/run.input"));
}

}  // namespace
}  // namespace eng
