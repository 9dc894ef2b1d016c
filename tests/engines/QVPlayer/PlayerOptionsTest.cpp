// The player's command line and its commands, read without playing.
#include <gtest/gtest.h>

#include <sstream>

#include "PlayerOptions.h"
#include "SlaveCommand.h"

namespace qvplayer {
namespace {

// Splits at white space only and keeps quotation marks as characters. An argument that holds a
// space, such as "/m/a b.mp4", therefore has to be given in a written-out list instead.
std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> result;
    for (std::string word; stream >> word;) result.push_back(word);
    return result;
}

// What a parse gives, as one line: the fields that differ from their defaults.
std::string describe(const std::vector<std::string>& arguments) {
    PlayerOptions options;
    std::string error;
    // A failed parse gives its message alone, whatever the options hold by then, so one table of
    // strings can cover both outcomes.
    if (!parsePlayerOptions(arguments, options, error)) return "error: " + error;
    std::ostringstream out;
    out << "input=" << options.input;
    // A title of 0 stands for none. The device is written only together with a title, so a device
    // given without one would not show.
    if (options.dvdTitle) out << " title=" << options.dvdTitle << "@" << options.dvdDevice;
    if (options.identify) out << " identify";
    if (options.slave) out << " slave";
    if (!options.handoverName.empty()) out << " handover=" << options.handoverName;
    if (options.screenshots) out << " screenshots";
    if (options.scaleWidth) out << " scale=" << options.scaleWidth << "x" << options.scaleHeight;
    if (options.deinterlace) out << " deinterlace";
    // Fields at their default are left out, so a volume of 100 is invisible here, whether it was
    // asked for, limited to that or never given.
    if (options.volume != 100) out << " volume=" << options.volume;
    if (options.startSeconds) out << " start=" << options.startSeconds;
    // The default is 1, so 0, which loops for ever, is written out as "loop=0".
    if (options.loop != 1) out << " loop=" << options.loop;
    if (options.cacheKB) out << " cache=" << options.cacheKB;
    if (options.noSound) out << " nosound";
    // Tests whether a track was given, not its number, so track 0 would be written as well.
    if (options.audioId) out << " aid=" << *options.audioId;
    if (options.dumpStream) out << " dump=" << options.dumpFile;
    if (options.dumpSeconds) out << " for=" << options.dumpSeconds;
    return out.str();
}

struct ArgumentCase {
    std::vector<std::string> arguments;
    std::string expected;
};

TEST(PlayerOptions, ArgumentListsOfEveryDriver) {
    // The expected fields stand in the order describe() writes them, not in that of the arguments.
    // "-volume 150.00" is held to 100, the default, and so leaves no field, while "-3" becomes 0
    // and shows. Options such as -osdlevel, -ao and -nosub are accepted without a trace in the
    // text, and "-vo null" gives no hand-over name.
    const ArgumentCase cases[] = {
        // The main preview on a file: the node's arguments, then the driver's.
        {{"/m/a b.mp4", "-identify", "-slave", "-aid", "1", "-osdlevel", "0", "-ao", "coreaudio", "-vf", "screenshot",
          "-vo", "corevideo:shared_buffer:buffer_name=\"Main-12-3\"", "-volume", "150.00"},
         "input=/m/a b.mp4 identify slave handover=Main-12-3 screenshots aid=1"},
        {{"/m/x.mp4", "-identify", "-slave", "-nosound", "-volume", "-3"}, "input=/m/x.mp4 identify slave volume=0 nosound"},
        // A DVD title: two -vf options add up.
        {words("dvdnav://3 -dvd-device /d/DISC -identify -slave -nosub -vf yadif=0 -vf screenshot "
               "-vo corevideo:buffer_name=\"D\""),
         "input=dvdnav://3 title=3@/d/DISC identify slave handover=D screenshots deinterlace"},
        // The online video: a name holding ':' and '<->', a cache, the address last.
        {{"-vf", "screenshot", "-identify", "-slave", "-vo", "corevideo:buffer_name=\"ONLINE:<->1\"", "-cache", "2560",
          "-volume", "40.00", "https://127.0.0.1:8080/v.mp4"},
         "input=https://127.0.0.1:8080/v.mp4 identify slave handover=ONLINE:<->1 screenshots volume=40 cache=2560"},
        // The editor: an odd scale width becomes even; a start; looping for ever.
        {words("/m/e.mov -osdlevel 0 -ao coreaudio -vf scale=375:300 -ss 12 -vo corevideo:buffer_name=\"E->2\" "
               "-volume 50.00 -loop 0"),
         "input=/m/e.mov handover=E->2 scale=376x300 volume=50 start=12 loop=0"},
        {words("dvd://1 -dvd-device /d"), "input=dvd://1 title=1@/d"},
        // The full title backup: the title's packs from a start for a length.
        {words("dvd://3 -dvd-device /d -ss 1 -dumpstream -dumpfile /o/T.mpg -endpos 2"),
         "input=dvd://3 title=3@/d start=1 dump=/o/T.mpg for=2"},
        {words("/m/x.mp4 -vo null"), "input=/m/x.mp4"},
        // What cannot be followed.
        {words("-identify"), "error: Nothing to play: no input was given."},
        {words("dvdnav://2"), "error: A DVD title needs -dvd-device."},
        {words("dvdnav://x -dvd-device /d"), "error: Bad DVD title \"dvdnav://x\"."},
        {words("/m/x.mp4 -volume"), "error: The option -volume needs a value."},
        {words("/m/x.mp4 -volume loud"), "error: Bad volume \"loud\"."},
        {words("/m/x.mp4 -vf scale=0:10"), "error: Bad scale \"scale=0:10\": it needs a width and a height of 2 to 16384."},
        {words("/m/x.mp4 -vf sharpen"), "error: Unknown video filter \"sharpen\"."},
        {words("/m/x.mp4 -vo gl"), "error: Unknown video output \"gl\"."},
        {words("/m/x.mp4 -vo corevideo:shared_buffer"), "error: The video output needs a buffer_name."},
        {words("/m/x.mp4 -loop -1"), "error: Bad loop count \"-1\"."},
        {words("/m/x.mp4 -fs"), "error: Unknown option -fs."},
        {words("/m/x.mp4 /m/y.mp4"), "error: Two inputs: \"/m/x.mp4\" and \"/m/y.mp4\"."},
        {words("/m/x.mp4 -dumpstream -dumpfile /o/x.mpg"), "error: A stream dump needs a DVD title and -dumpfile."},
        {words("dvd://1 -dvd-device /d -dumpstream"), "error: A stream dump needs a DVD title and -dumpfile."},
    };
    for (const ArgumentCase& c : cases) {
        // Names the case by its first argument when a check fails; several cases share one, and
        // the compared texts then tell them apart.
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(describe(c.arguments), c.expected);
    }
}

std::string describeCommand(const std::string& line) {
    std::ostringstream out;
    // Commands are written one after another with nothing between them, and a line that yields
    // none gives an empty text.
    for (const SlaveCommand& command : parseSlaveLine(line)) {
        switch (command.kind) {
        case SlaveCommand::Kind::Pause: out << "pause"; break;
        case SlaveCommand::Kind::Quit: out << "quit"; break;
        case SlaveCommand::Kind::Screenshot: out << "screenshot"; break;
        // Numbers pass through the stream's default format, which drops trailing zeros: "-3.0" is
        // expected as "-3" and "42.50" as "42.5".
        case SlaveCommand::Kind::Seek: out << (command.absolute ? "seek to " : "seek by ") << command.value; break;
        case SlaveCommand::Kind::Volume: out << "volume " << command.value; break;
        case SlaveCommand::Kind::Mute: out << "mute " << command.value; break;
        }
    }
    return out.str();
}

TEST(PlayerOptions, CommandLines) {
    // A seek ending in 2 goes to a position; one ending in 0, or with no second number, moves by
    // an amount. A value that is no number, an unknown property and an unknown command all give no
    // command rather than an error.
    const std::pair<std::string, std::string> cases[] = {
        {"pause", "pause"},
        {" pause", "pause"},  // what the editor appends to stay paused
        {"quit", "quit"},
        {"seek 12.5 2", "seek to 12.5"},
        {"seek -3.0 0", "seek by -3"},
        {"seek 4", "seek by 4"},
        {"screenshot 0", "screenshot"},
        {"set_property volume 42.50", "volume 42.5"},
        {"set_property mute 1", "mute 1"},
        {"set_property mute 0", "mute 0"},
        {"", ""},
        {"seek later 2", ""},
        {"set_property brightness 3", ""},
        {"frame_step", ""},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(describeCommand(line), expected) << line;
}

TEST(PlayerOptions, CommandsSplitAcrossAndJoinedInReads) {
    LineCollector collector;
    std::vector<std::string> lines;
    std::string line;
    // The cuts fall inside words: " pa" and "use" have to join into " pause", and "vol" and "ume"
    // into one property name. The first chunk also completes a line and begins the next.
    for (const std::string chunk : {"seek 3.0 2\n pa", "use\nset_property vol", "ume 10.00\r\n"}) {
        collector.add(chunk.data(), chunk.size());
        while (collector.nextLine(line)) lines.push_back(line);
    }
    // The space before "pause" is kept, as the collector only splits. "\r" and "\n" each end a
    // line, so "\r\n" leaves an empty one at the end, which is harmless because an empty line
    // parses to no command.
    EXPECT_EQ(lines, (std::vector<std::string>{"seek 3.0 2", " pause", "set_property volume 10.00", ""}));
}

}  // namespace
}  // namespace qvplayer
