// Parsing and running the scripts of headless runs.
#include "platform/script.h"

#include "platform/droppedpath.h"
#include "platform/keyboard.h"
#include "platform/dos.h"
#include "platform/filewatch.h"
#include "platform/hostpoll.h"
#include "platform/idle.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string EmptyReaderState()
{
    return "{}";
}

std::vector<ScriptCommand> Commands;
size_t NextCommand = 0;
// Position inside the current text command, which is handed over one character per poll; 0 between
// commands.
size_t NextTextKey = 0;
int WheelStepsGiven = 0;
bool Running = false;
bool WaitStarted = false;
// The deadline in virtual seconds; it means something only while WaitStarted is set.
double WaitUntil = 0;
// Idle polls a click may wait for a mouse poll: a second of virtual time.
constexpr int ClickPatiencePolls = int(1.0 / IdlePollCost);
int UntakenClickPolls = 0;
std::string BaseDir;

// Counting the carriage return as a blank lets scripts with CRLF line ends parse like others; a
// line of blanks gives an empty string.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Takes a decimal number from 0 to 32767 and leaves value alone on failure. The empty word needs
// its own test, because strtol would stop at its end and give 0.
bool ParseInt(const std::string& word, int& value)
{
    if (word.empty()) return false;
    char* end;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    if (*end || errno || v < 0 || v > 32767) return false;
    value = int(v);
    return true;
}

// A whole number from -32767 to 32767.
bool ParseSignedInt(const std::string& word, int& value)
{
    if (!word.empty() && word[0] == '-') {
        if (!ParseInt(word.substr(1), value)) return false;
        value = -value;
        return true;
    }
    return ParseInt(word, value);
}

bool ParseSeconds(const std::string& word, double& value)
{
    if (word.empty()) return false;
    char* end;
    double v = std::strtod(word.c_str(), &end);
    // Written as !(v >= 0) so that "nan", which strtod accepts, is refused too; the upper limit of
    // one day also keeps out "inf".
    if (*end || !(v >= 0) || v > 86400) return false;
    value = v;
    return true;
}

// With the base directory /tmp/run, out/a.png becomes /tmp/run/out/a.png; absolute paths stay as
// they are.
std::string PathFor(const std::string& path)
{
    if (path.empty() || path[0] == '/' || BaseDir.empty()) return path;
    return BaseDir + "/" + path;
}

// Evidence that cannot be written stops the run: a test must not pass without it.
[[noreturn]] void EvidenceFailed(const ScriptCommand& c, const std::string& what)
{
    std::fprintf(stderr, "script line %d: cannot write %s '%s'\n", c.Line, what.c_str(), c.Path.c_str());
    Halt(HostStartFailedExit);
}

// A file replaced whole (a new file beside it, renamed over it), as a build replaces an
// archive; a copy that fails stops the run like missing evidence.
void CopyFile(const ScriptCommand& c)
{
    std::ifstream in(PathFor(c.Path), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The part file lies in the target's own directory, so the rename stays within one file system
    // and a reader finds either the old file or the whole new one.
    const std::string target = PathFor(c.Target), part = target + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << bytes.str();
    // Closing before the test flushes the data, so a late write error shows in the stream's state
    // and the rename moves a complete file.
    out.close();
    // The rename is tried only when both streams are good, so a failed copy leaves the old target
    // in place. An empty source is still copied: inserting nothing marks bytes as failed, not in.
    if (!in || !out || std::rename(part.c_str(), target.c_str()) != 0) {
        std::remove(part.c_str());
        std::fprintf(stderr, "script line %d: cannot copy '%s' to '%s'\n", c.Line, c.Path.c_str(), c.Target.c_str());
        Halt(HostStartFailedExit);
    }
}

}  // namespace

std::string (*DescribeReaderState)() = EmptyReaderState;

// Reads one command per line and stops at the first bad one; the commands parsed before it stay in
// the vector, so the caller must go by the result. On success error is not touched.
bool ParseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptCommand>& commands, std::string& error)
{
    commands.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        std::string body = Trim(raw);
        // Blank lines and comments are skipped after the count went up, so messages and
        // ScriptCommand::Line match the file.
        if (body.empty() || body[0] == '#') continue;
        size_t space = body.find_first_of(" \t");
        std::string word = body.substr(0, space);
        // rest keeps the blanks inside it, so the paths of drop, shot and state may contain
        // spaces; commands that use args, copy among them, are split at every blank.
        std::string rest = space == std::string::npos ? "" : Trim(body.substr(space));
        std::vector<std::string> args;
        std::istringstream words(rest);
        for (std::string w; words >> w;) args.push_back(w);
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(line) + ": " + why;
            return false;
        };
        ScriptCommand c;
        c.Line = line;
        if (word == "key" || word == "typeahead") {
            c.Kind = word == "key" ? ScriptCommandKind::Key : ScriptCommandKind::Typeahead;
            if (args.empty() || (word == "key" && args.size() != 1))
                return fail(word == "key" ? "key takes one key name" : "typeahead takes key names");
            // All keys of a typeahead are pushed in a single step, so they must fit the buffer
            // together.
            if (args.size() > size_t(KeyBufferSize))
                return fail("typeahead of more keys than the keyboard buffer holds");
            for (const std::string& name : args) {
                KeyStroke k;
                if (!KeyFromName(name, k)) return fail("unknown key '" + name + "'");
                c.Keys.push_back(k);
            }
        } else if (word == "text") {
            c.Kind = ScriptCommandKind::Text;
            // The string is everything after the one space that follows the command.
            std::string s = Trim(raw).substr(std::min(Trim(raw).size(), size_t(5)));
            // Of "text  a" the second space belongs to the string, while blanks at the end of the
            // line are lost to Trim. The min above keeps a bare "text", four characters long, from
            // making substr throw.
            if (s.empty()) return fail("text needs a string");
            // The loop has no step of its own: DecodeUtf8 moves at past each character.
            for (size_t at = 0; at < s.size();) {
                uint32_t u;
                if (!DecodeUtf8(s, at, u)) return fail("text is not UTF-8");
                uint8_t ch = UnicodeToCp437(u);
                if (ch < 0x20 || ch == 0x7F) return fail("text has a character code page 437 lacks");
                c.Keys.push_back(KeyOfCharacter(ch));
            }
        } else if (word == "click" || word == "move") {
            c.Kind = word == "click" ? ScriptCommandKind::Click : ScriptCommandKind::Move;
            // A third word is refused here for move, so the button test below is reached by click
            // alone; without it the button stays at the default, left.
            size_t most = word == "click" ? 3 : 2;
            if (args.size() < 2 || args.size() > most || !ParseInt(args[0], c.X) || !ParseInt(args[1], c.Y))
                return fail(word + " takes X Y" + (word == "click" ? " [left|right]" : ""));
            if (args.size() == 3) {
                if (args[2] == "left") c.Buttons = 1;
                else if (args[2] == "right") c.Buttons = 2;
                else return fail("click button must be left or right");
            }
        } else if (word == "wheel") {
            c.Kind = ScriptCommandKind::Wheel;
            // Zero must be refused: RunScriptStep counts a step before it compares with the number
            // asked for, so it would never finish such a command.
            if (args.size() != 1 || !ParseSignedInt(args[0], c.Steps) || c.Steps == 0)
                return fail("wheel takes STEPS (down, negative for up; not 0)");
        } else if (word == "resize") {
            c.Kind = ScriptCommandKind::Resize;
            if (args.size() != 2 || !ParseInt(args[0], c.X) || !ParseInt(args[1], c.Y) || c.X == 0 || c.Y == 0)
                return fail("resize takes WIDTH HEIGHT (pixels, from 1)");
        } else if (word == "wait") {
            c.Kind = ScriptCommandKind::Wait;
            if (args.size() != 1 || !ParseSeconds(args[0], c.Seconds)) return fail("wait takes SECONDS");
        } else if (word == "drop") {
            c.Kind = ScriptCommandKind::Drop;
            if (rest.empty()) return fail("drop takes a path");
            c.Path = rest;
        } else if (word == "copy") {
            c.Kind = ScriptCommandKind::Copy;
            if (args.size() != 2) return fail("copy takes FROM TO");
            c.Path = args[0];
            c.Target = args[1];
        } else if (word == "shot" || word == "state") {
            c.Kind = word == "shot" ? ScriptCommandKind::Shot : ScriptCommandKind::State;
            if (rest.empty()) return fail(word + " takes a file name");
            c.Path = rest;
        } else {
            return fail("unknown command '" + word + "'");
        }
        commands.push_back(std::move(c));
    }
    return true;
}

// Resets all progress, so a script that follows one stopped in the middle of a text, wheel or wait
// begins cleanly.
void StartScript(std::vector<ScriptCommand> commands, const std::string& baseDir)
{
    Commands = std::move(commands);
    BaseDir = baseDir;
    NextCommand = NextTextKey = 0;
    WheelStepsGiven = 0;
    WaitStarted = false;
    UntakenClickPolls = 0;
    Running = true;
}

// Must not be called from within RunScriptStep, which keeps a reference into Commands and tests
// Running only on entry. The positions are left as they are, since StartScript sets them anew.
void StopScript()
{
    Running = false;
    Commands.clear();
}

bool ScriptRunning() { return Running; }

// Hands over at most one input command, or one part of it, per call: those cases return so that
// the reader can take it. Resize, a finished wait, shot, copy and state go round the loop instead,
// so several may be done in one poll.
void RunScriptStep()
{
    if (!Running) return;
    for (;;) {
        // Evidence waits here as well, so a shot or state shows the reader after it has taken the
        // keys and the dropped path before it.
        if (KeysInBuffer() > 0 || KeyReadPending() || DroppedPathWaiting()) return;
        // A click waits for a mouse poll; a screen that reads only keys (the sound set-up's
        // prompt) never takes it, and ignores it as it ignores a person's click, instead of
        // holding the script, and the run, for ever.
        if (MouseClickPending() && ++UntakenClickPolls < ClickPatiencePolls) return;
        // Reached with a click still pending only once the patience has run out; the counter then
        // starts again for the next click.
        if (MouseClickPending()) DropMouseClick();
        UntakenClickPolls = 0;
        // Tested after the waiting above, so the last input has been taken, or its click dropped,
        // before the run ends.
        if (NextCommand == Commands.size()) {
            std::fprintf(stderr, "The script is used up and the reader waits for input: ending the run.\n");
            Running = false;
            Halt(ScriptExhaustedExit);
        }
        const ScriptCommand& c = Commands[NextCommand];
        switch (c.Kind) {
        case ScriptCommandKind::Key:
        case ScriptCommandKind::Typeahead:
            // The buffer was found empty above, so as many keys as the parser admits fit.
            for (KeyStroke k : c.Keys) PushKey(k);
            ++NextCommand;
            return;
        case ScriptCommandKind::Text:
            // For "ab" the first poll pushes a and stays on this command; the second pushes b,
            // finds the end and moves on.
            PushKey(c.Keys[NextTextKey++]);
            if (NextTextKey == c.Keys.size()) {
                NextTextKey = 0;
                ++NextCommand;
            }
            return;
        case ScriptCommandKind::Click:
            HostMouseClick(c.X, c.Y, c.Buttons);
            ++NextCommand;
            return;
        case ScriptCommandKind::Move:
            HostMouseMove(c.X, c.Y);
            ++NextCommand;
            return;
        case ScriptCommandKind::Wheel:
            // One step at a time, as a hand turns it: each step is taken before the next.
            PushWheelStep(c.Steps > 0 ? -1 : 1);
            // The script counts down as positive, but a step down is pushed as -1. "wheel -3"
            // pushes 1 on three polls and then goes on to the next command.
            if (++WheelStepsGiven == std::abs(c.Steps)) {
                WheelStepsGiven = 0;
                ++NextCommand;
            }
            return;
        case ScriptCommandKind::Drop:
            HostDropPath(PathFor(c.Path));
            ++NextCommand;
            return;
        case ScriptCommandKind::Resize:
            ResizeWindow(c.X, c.Y);
            ++NextCommand;
            break;
        case ScriptCommandKind::Wait:
            // The deadline is set when the script first gets to this command, not before, so time
            // spent on earlier input does not count. Later polls return to the same command until
            // it has passed; a wait of 0 goes on at once.
            if (!WaitStarted) {
                WaitStarted = true;
                WaitUntil = VirtualSeconds() + c.Seconds;
            }
            if (VirtualSeconds() < WaitUntil) return;
            WaitStarted = false;
            ++NextCommand;
            break;
        case ScriptCommandKind::Shot:
            if (!SaveScreenshot(PathFor(c.Path))) EvidenceFailed(c, "screenshot");
            ++NextCommand;
            break;
        case ScriptCommandKind::Copy:
            CopyFile(c);
            // A watched file rewritten by the script is seen at once, as a person's editor
            // or build would be seen within the watch's look.
            LookAtWatchedFiles(true);
            ++NextCommand;
            break;
        case ScriptCommandKind::State: {
            std::FILE* f = std::fopen(PathFor(c.Path).c_str(), "w");
            if (!f) EvidenceFailed(c, "state");
            std::string json = DescribeReaderState();
            bool ok = std::fwrite(json.data(), 1, json.size(), f) == json.size() && std::fputc('\n', f) != EOF;
            // The file is closed first whatever the writes gave, and a close that fails counts as
            // a failed write.
            if (std::fclose(f) != 0 || !ok) EvidenceFailed(c, "state");
            ++NextCommand;
            break;
        }
        }
    }
}

// Each idle poll hands over the script's next input (platform/idle.h); RunScriptStep does
// nothing while no script runs.
[[maybe_unused]] static const bool ScriptPollSet = (ScriptPollHook = RunScriptStep, true);
