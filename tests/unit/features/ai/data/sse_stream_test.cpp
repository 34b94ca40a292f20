#include "core/errors/json_type_exception.h"
#include "core/errors/ostrel_exception.h"
#include "core/net/utf8_line_reader.h"
#include "features/ai/data/sse_parser.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

std::string describe(const SseEvent& event)
{
    struct Describe {
        std::string operator()(const SseStarted&) const { return "started"; }
        std::string operator()(const SseDelta& delta) const { return "delta[" + delta.text.toStdString() + "]"; }
        std::string operator()(const SseUsage& usage) const { return "usage " + std::to_string(usage.creditsUsed); }
        std::string operator()(const SseCompleted&) const { return "completed"; }
        std::string operator()(const SseError& error) const { return "error[" + error.message.toStdString() + "]"; }
    };
    return std::visit(Describe{}, event);
}

// The events of `pieces` fed one after another through the line reader and
// the parser, as the client does with a streamed answer.
std::vector<std::string> eventsOf(const std::vector<QByteArray>& pieces)
{
    Utf8LineReader reader;
    SseParser parser;
    std::vector<std::string> events;
    const auto take = [&](const std::optional<SseEvent>& event) {
        if (event) {
            events.push_back(describe(*event));
        }
    };
    for (const auto& piece : pieces) {
        for (const auto& line : reader.feed(piece)) {
            take(parser.line(line));
        }
    }
    if (const auto last = reader.finish()) {
        take(parser.line(*last));
    }
    take(parser.end());
    return events;
}

struct SseStream {
    std::string name;
    QByteArray bytes;
    std::vector<std::string> events;
};

class SseStreams : public ::testing::TestWithParam<SseStream> {};

TEST_P(SseStreams, GiveTheSameEventsHoweverTheBytesAreCut)
{
    const auto& stream = GetParam();
    EXPECT_EQ(eventsOf({stream.bytes}), stream.events) << "whole";
    for (qsizetype cut = 0; cut <= stream.bytes.size(); ++cut) {
        EXPECT_EQ(eventsOf({stream.bytes.left(cut), stream.bytes.mid(cut)}), stream.events) << "cut at " << cut;
    }
    std::vector<QByteArray> bytes;
    for (const char byte : stream.bytes) {
        bytes.emplace_back(1, byte);
    }
    EXPECT_EQ(eventsOf(bytes), stream.events) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SseStreams,
    ::testing::Values(
        SseStream{"twoDeltas", "event: delta\ndata: {\"text\":\"Hel\"}\n\nevent: delta\ndata: {\"text\":\"lo\"}\n\n",
                  {"delta[Hel]", "delta[lo]"}},
        SseStream{"outerSpaceOnly", "event: delta\ndata:  {\"text\":\" x\"}  \n\n", {"delta[ x]"}},
        SseStream{"dataSplitOverLines", "event:delta\ndata: {\"te\ndata: xt\":\"joined\"}\n\n", {"delta[joined]"}},
        SseStream{"noEventLine", "data: {\"text\":\"lost\"}\n\nevent: completed\ndata: {}\n\n", {"completed"}},
        SseStream{"usage", "event: usage\ndata: {}\n\nevent: usage\ndata: {\"input_tokens\":9,\"output_tokens\":3,"
                           "\"credits_used\":2.7}\n\n",
                  {"usage 0", "usage 2"}},
        SseStream{"errorWithOnlyCode", "event: error\ndata: {\"code\":\"rate_limited\"}\n\nevent: delta\ndata: "
                                       "{\"text\":\"on\"}\n\n",
                  {"error[Something went wrong.]", "delta[on]"}},
        SseStream{"errorWithMessage", "event: error\ndata: {\"code\":\"x\",\"message\":\"Model overloaded.\"}\n\n",
                  {"error[Model overloaded.]"}},
        SseStream{"noFinalBlankLine", "event: started\ndata: {\"request_id\":\"r1\"}\n\nevent: completed\ndata: {}",
                  {"started", "completed"}},
        SseStream{"commentInside", "event: delta\n: keep-alive\ndata: {\"text\":\"a\"}\n\n", {"delta[a]"}},
        SseStream{"crLfAndCr", "event: delta\r\ndata: {\"text\":\"b\"}\r\n\r\nevent: delta\rdata: {\"text\":\"c\"}\r\r",
                  {"delta[b]", "delta[c]"}},
        SseStream{"multiByteText", "event: delta\ndata: {\"text\":\"Grüße 👋\"}\n\n", {"delta[Grüße 👋]"}},
        SseStream{"unknownAndUnparsable",
                  "event: ping\ndata: {}\n\nevent: delta\ndata: {nope\n\nid: 7\nretry: 10\nevent: delta\ndata: "
                  "{}\n\nEvent: delta\ndata: {\"text\":\"q\"}\n\n",
                  {"delta[]"}},
        SseStream{"nameOnlyAndEmpty", "event: completed\n\n\n\n", {"completed"}}),
    [](const auto& info) { return info.param.name; });

TEST(SseParser, DataThatIsJsonButNotAnObjectOrOfWrongTypeEndsTheStream)
{
    const std::vector<std::pair<QString, QString>> events{
        {"delta", "data: " + QString(u'[').repeated(80000) + QString(u']').repeated(80000)},
        {"delta", "data: [1]"},        {"delta", "data: \"text\""},          {"delta", "data: 3"},
        {"delta", "data: {\"text\":5}"}, {"usage", "data: {\"credits_used\":\"2\"}"}, {"error", "data: {\"message\":false}"},
        {"started", "data: {\"request_id\":1}"}, {"usage", "data: {\"input_tokens\":[]}"},
    };
    for (const auto& [name, data] : events) {
        SseParser parser;
        parser.line(QStringLiteral("event: ") + name);
        parser.line(data);
        EXPECT_THROW(parser.line(QString()), JsonTypeException) << data.toStdString();
    }
}

TEST(SseParser, ParsesAWholeListOfLines)
{
    const auto events = parseSseEvents({"event: started", "data: {}", "", "event: delta", "data: {\"text\":\"x\"}"});

    EXPECT_EQ(events, (QList<SseEvent>{SseStarted{}, SseDelta{"x"}}));
}

TEST(Utf8LineReader, RefusesBytesThatAreNotUtf8)
{
    Utf8LineReader broken;
    EXPECT_THROW(broken.feed("data: \xff\xfe\n"), OstrelException);

    Utf8LineReader truncated;
    EXPECT_TRUE(truncated.feed("data: \xc3").isEmpty());
    EXPECT_THROW(truncated.finish(), OstrelException);
}

} // namespace
} // namespace ostrel
