#!/usr/bin/env python3
"""Writes the large fuzz seeds into OUT/<target>/<name>.

They reach the paths small inputs do not: nesting far past every depth
limit (HTML, MIME, JSON), very long lines and very many parts. Too large to
keep in the repository, they are made here, the same bytes every time; the
unit tests replay them and scripts/fuzz.sh seeds the fuzzers with them.

    make_seeds.py OUT
"""

import base64
import json
import pathlib
import sys

# Past every limit of the parsers and far past the 64 levels the program
# reads; 200,000 elements overflowed the stack of a recursive walk.
DEEP = 200_000
DEEP_MIME = 5_000
MANY = 10_000
LONG = 1_000_000


def html_seeds():
    yield "nested_spans.html", "<span>" * DEEP + "deep"
    yield "nested_divs.html", "<div>" * DEEP + "deep"
    yield "nested_bold.html", "<b>" * DEEP + "deep"
    kept = ("<div>", "<blockquote>", "<ul><li>", "<table><tr><td>", "<font>", '<a href="https://example.com/">',
            "<p>", "<pre>", "<h1>", "<em>")
    yield "nested_mixed.html", "".join(kept[i % len(kept)] for i in range(DEEP // 4)) + "deep"
    # Misnested formatting: each end tag makes the parser clone the element.
    yield "misnested_formatting.html", "<b><div></b>x" * (DEEP // 4)
    yield "nested_tables.html", "<table><tr><td>" * (DEEP // 10) + "deep"
    yield "nested_svg.html", "<svg>" + "<g>" * DEEP + "</svg>after"
    yield "unclosed_tag.html", "<" * LONG
    yield "long_text.html", "<p>" + "word " * (LONG // 5) + "</p>"


def multipart(depth, leaf):
    head = "".join(
        f'Content-Type: multipart/mixed; boundary="b{level}"\n\n--b{level}\n' for level in range(depth)
    )
    tail = "".join(f"\n--b{level}--\n" for level in reversed(range(depth)))
    return head + leaf + tail


def mime_seeds():
    header = "From: a@example.com\nTo: b@example.com\nSubject: deep\nMIME-Version: 1.0\n"
    leaf = "Content-Type: text/plain\n\ndeep"
    yield "nested_multiparts.eml", header + multipart(DEEP_MIME, leaf)
    yield "nested_messages.eml", header + "Content-Type: message/rfc822\n\n" * DEEP_MIME + "Subject: in\n\ndeep"
    yield "nested_digests.eml", header + multipart(
        DEEP_MIME // 2, 'Content-Type: multipart/digest; boundary="d"\n\n--d\n\n--d--\n'
    )

    def parts(count):
        body = "".join(f"--p\nContent-Type: text/plain\n\npart {i}\n" for i in range(count))
        return header + 'Content-Type: multipart/mixed; boundary="p"\n\n' + body + "--p--\n"

    yield "many_parts.eml", parts(9_999)
    yield "too_many_parts.eml", parts(10_001)
    yield "long_subject.eml", "Subject: " + "s" * LONG + "\n" + header + "\nbody"
    # Many folds rather than many bytes: the fuzzers' address sanitizer copies
    # the header so far at every fold, and a million bytes of folds took it
    # minutes (the program itself reads them in well under a second).
    yield "folded_subject.eml", "Subject: s\n" + " s\n" * MANY + header + "\nbody"
    yield "many_recipients.eml", "To: " + ", ".join(f"r{i}@example.com" for i in range(MANY)) + "\n" + header + "\nb"
    yield "many_encoded_words.eml", "Subject: " + "=?utf-8?q?=C3=A9?= " * MANY + "\n" + header + "\nbody"
    boundary = "b" * (LONG // 2)
    yield "long_boundary.eml", header + f'Content-Type: multipart/mixed; boundary="{boundary}"\n\n--{boundary}\n' + (
        "Content-Type: text/plain\n\nx\n"
    )
    yield "many_parameters.eml", header + "Content-Type: text/plain" + "".join(
        f"; p{i}=v" for i in range(MANY)
    ) + "\n\nbody"
    yield "long_body_line.eml", header + "Content-Type: text/html\n\n" + "<span>" * (LONG // 6)


def gmail_parts(depth):
    leaf = json.dumps({"mimeType": "text/plain", "body": {"data": base64.urlsafe_b64encode(b"deep").decode()}})
    return '{"mimeType":"multipart/mixed","parts":[' * depth + leaf + "]}" * depth


def gmail_seeds():
    yield "nested_arrays.json", "[" * DEEP + "]" * DEEP
    yield "nested_objects.json", '{"payload":' * (DEEP // 2) + "{}" + "}" * (DEEP // 2)
    # A text string full of brackets must not count as nesting.
    yield "brackets_in_string.json", '{"id":"' + "[" * LONG + '"}'
    yield "nested_parts.json", '{"id":"deep","payload":' + gmail_parts(DEEP_MIME) + "}"
    many = [{"mimeType": "text/plain", "filename": f"f{i}", "body": {"attachmentId": f"a{i}", "size": 1}}
            for i in range(MANY)]
    yield "many_parts.json", json.dumps({"id": "many", "payload": {"mimeType": "multipart/mixed", "parts": many}})
    headers = [{"name": "Subject", "value": "s" * LONG}, {"name": "To", "value": ", ".join(
        f"r{i}@example.com" for i in range(MANY))}]
    yield "long_headers.json", json.dumps({"id": "long", "payload": {"mimeType": "text/plain", "headers": headers}})
    body = base64.urlsafe_b64encode(b"<span>" * (LONG // 8)).decode()
    yield "long_body.json", json.dumps({"id": "body", "payload": {"mimeType": "text/html", "body": {"data": body}}})


def json_deep_seeds():
    yield "nested_arrays.json", "[" * DEEP + "]" * DEEP
    yield "nested_objects.json", '{"a":' * DEEP + "1" + "}" * DEEP
    yield "brackets_in_string.json", '{"a":"' + "{" * LONG + '"}'


def history_seeds():
    yield from json_deep_seeds()
    records = [{"id": str(i), "messagesAdded": [{"message": {"id": f"m{i}", "labelIds": ["INBOX"]}}]}
               for i in range(MANY)]
    yield "many_records.json", json.dumps({"history": records, "historyId": "1"})


def graph_seeds():
    yield from json_deep_seeds()
    values = [{"id": f"m{i}", "@removed": {"reason": "deleted"}} for i in range(MANY)]
    yield "many_values.json", json.dumps({"value": values, "@odata.deltaLink": "https://example.com/d"})


def stream_seeds():
    yield "long_data_line.txt", "event: delta\ndata: " + json.dumps({"text": "t" * LONG}) + "\n\n"
    yield "many_data_lines.txt", "event: delta\n" + 'data: "x"\n' * MANY + "\n"
    yield "many_events.txt", 'event: delta\ndata: {"text":"x"}\n\n' * MANY
    yield "deep_data.txt", "event: delta\ndata: " + "[" * DEEP + "\n\n" + "[" * DEEP + "\n"
    yield "deep_ndjson.txt", '{"response":' * (DEEP // 2) + "\n"
    yield "no_line_end.txt", "x" * LONG


SEEDS = {
    "html_sanitizer": html_seeds,
    "mime_message": mime_seeds,
    "gmail_message": gmail_seeds,
    "graph_message": graph_seeds,
    "gmail_history": history_seeds,
    "graph_delta": graph_seeds,
    "json_codecs": json_deep_seeds,
    "ai_streams": stream_seeds,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[1])
    for target, seeds in SEEDS.items():
        directory = out / target
        directory.mkdir(parents=True, exist_ok=True)
        for name, text in seeds():
            path = directory / name
            data = text.encode()
            if not path.exists() or path.read_bytes() != data:
                path.write_bytes(data)


if __name__ == "__main__":
    main()
