#!/usr/bin/env python3
"""Writes a realistic demo mailbox into a user's Maildir of the test Dovecot.

  seed_mailbox.py MAILDIR USER COUNT SEED
  seed_mailbox.py --known-senders

The second form prints the addresses of the people and services the mail
comes from (everyone but the strangers), one per line.

MAILDIR is the user's INBOX (the folder that holds cur/, new/ and tmp/);
files are owned like the folder, and each one's time is its Date, which
Dovecot takes as the arrival time.
Several weeks of mail ending now: colleagues and friends (with threads of
replies), newsletters in HTML with remote images and tracking pixels,
receipts with PDF attachments, and a few unknown senders for screening,
among them a lookalike domain. Deterministic for a given SEED.
"""

import os
import random
import sys
from datetime import datetime, timedelta, timezone
from email.message import EmailMessage
from email.utils import format_datetime, make_msgid

PEOPLE = [
    ("Maria Lopez", "maria.lopez@studio-norte.com"),
    ("Tom Becker", "tom@hikingclub.org"),
    ("Jin Park", "jin.park@university.edu"),
    ("Priya Raman", "priya@raman-design.co"),
    ("Lukas Weber", "lukas.weber@buildwerk.de"),
    ("Sofia Rossi", "sofia.rossi@example.org"),
    ("Daniel Kim", "daniel@kimlaw.example"),
    ("Grace Okafor", "grace.okafor@clinic-north.example"),
]
SERVICES = [
    ("CloudHost Billing", "billing@cloudhost.io"),
    ("City Library", "notices@citylibrary.example"),
    ("RailPass", "tickets@railpass.example"),
]
NEWSLETTERS = [
    ("The Weekly Byte", "news@weeklybyte.example"),
    ("Trail Runner Monthly", "hello@trailrunner.example"),
    ("Design Digest", "digest@designdigest.example"),
]
STRANGERS = [
    ("Prize Department", "winner@lucky-prize.example", "You have been selected for a reward",
     "Claim your gift card before Friday. Just confirm your address."),
    ("PayPaI Support", "security@paypa1-support.example", "Unusual sign-in to your account",
     "We noticed a sign-in from a new device. Review the activity now."),
    ("Alex Moreau", "alex.moreau@freelance-photo.example", "Photos from the conference",
     "Hi! I took some photos at the meetup last week, would you like copies?"),
    ("Recruiting Team", "jobs@talentbridge.example", "An opportunity that fits your profile",
     "We are looking for a senior engineer for a remote role and thought of you."),
]
TOPICS = [
    ("Final cut of the spring campaign", "Here's the last version with the colour grade you asked for. "
     "Let me know by Friday if anything should change."),
    ("Saturday: Ridge trail, 8:00 at the station", "Bring water and a warm layer; the forecast says "
     "4 degrees at the top. We'll be back around three."),
    ("Reading list for the seminar", "I put the three papers in the shared folder, plus a short summary "
     "of each. The second one is the most relevant."),
    ("Kitchen plans, second draft", "Attached are the updated drawings. The window moved 40 cm to the left "
     "so the counter fits."),
    ("Lunch next week?", "Are you free on Tuesday or Wednesday? There's a new place near the river."),
    ("Contract review", "I went through sections 4 to 7 and left comments. Nothing alarming, two questions "
     "about the notice period."),
    ("Test results", "Your results are in and everything looks normal. No follow-up needed."),
    ("Budget for Q1", "Numbers attached. We're slightly over on travel but under on software."),
    ("Moving the standup", "From Monday the standup moves to 9:45 so the Berlin team can join."),
    ("Photos from the weekend", "A few of the best ones; the one by the lake turned out great."),
]
REPLIES = [
    "Thanks, that works for me.",
    "Sounds good, see you then!",
    "Could we push it by a day? Thursday would be easier.",
    "Great, I'll take a look tonight and get back to you.",
    "Perfect, thank you for the quick turnaround.",
]

TINY_PDF = (b"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Count 1/Kids[3 0 R]>>"
            b"endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n")


def newsletter_html(name, rng):
    items = rng.sample(["Ten tools for calmer mornings", "What we learned shipping every day",
                        "A field guide to winter trails", "Typography that reads well on screens",
                        "The quiet rise of local-first software", "Interview: building with care"], 3)
    rows = "".join(f"<h3>{title}</h3><p>{rng.choice(['A short read.', 'Five minutes.', 'With pictures.'])}"
                   f" <a href=\"https://{name.split()[-1].lower()}.example/read/{i}\">Read more</a></p>"
                   for i, title in enumerate(items))
    return (f"<html><head><style>body{{background:url(https://cdn.example/bg.png)}}</style></head><body>"
            f"<img src=\"https://cdn.example/banner.png\" width=600><h1>{name}</h1>{rows}"
            f"<p style=\"color:#888\">You receive this because you subscribed.</p>"
            f"<img src=\"https://track.example/open.gif?u=demo\" width=1 height=1></body></html>")


def build(user, sender, subject, text, when, rng, html=None, attachment=None, reply_to=None):
    message = EmailMessage()
    message["From"] = f"{sender[0]} <{sender[1]}>"
    message["To"] = user
    message["Subject"] = subject
    message["Date"] = format_datetime(when)
    message["Message-ID"] = make_msgid(domain=sender[1].split("@")[1])
    if reply_to is not None:
        message["In-Reply-To"] = reply_to["Message-ID"]
        message["References"] = (reply_to.get("References", "") + " " + reply_to["Message-ID"]).strip()
    message.set_content(text)
    if html:
        message.add_alternative(html, subtype="html")
    if attachment:
        filename, data, maintype, subtype = attachment
        message.add_attachment(data, maintype=maintype, subtype=subtype, filename=filename)
    return message


def messages_for(user, count, seed):
    rng = random.Random(seed)
    now = datetime.now(timezone.utc).replace(microsecond=0)
    start = now - timedelta(days=42)
    out = []
    while len(out) < count:
        when = start + timedelta(seconds=rng.randrange(int((now - start).total_seconds())))
        kind = rng.random()
        if kind < 0.45:
            person = rng.choice(PEOPLE)
            subject, text = rng.choice(TOPICS)
            attachment = None
            if "ttached" in text:
                attachment = ("drawings.pdf" if "drawings" in text else "numbers.csv",
                              TINY_PDF if "drawings" in text else b"item,amount\ntravel,1200\nsoftware,340\n",
                              "application", "pdf" if "drawings" in text else "csv")
            first = build(user, person, subject, f"Hi,\n\n{text}\n\n{person[0].split()[0]}", when, rng,
                          attachment=attachment)
            out.append(first)
            previous = first
            for step in range(rng.choice([0, 0, 1, 2, 3])):
                when = when + timedelta(hours=rng.randint(1, 20))
                if when > now:
                    break
                replier = (user.split("@")[0].title(), user) if step % 2 == 0 else person
                reply = build(user, replier, "Re: " + subject, rng.choice(REPLIES), when, rng, reply_to=previous)
                out.append(reply)
                previous = reply
        elif kind < 0.7:
            letter = rng.choice(NEWSLETTERS)
            out.append(build(user, letter, f"{letter[0]}: issue {rng.randint(40, 180)}",
                             "Read this issue in a mail program that shows HTML.", when, rng,
                             html=newsletter_html(letter[0], rng)))
        elif kind < 0.92:
            service = rng.choice(SERVICES)
            number = rng.randint(10000, 99999)
            out.append(build(user, service, f"Your receipt {number}",
                             f"Thank you. Receipt {number} for {rng.randint(5, 120)}.00 EUR is attached.", when, rng,
                             attachment=(f"receipt-{number}.pdf", TINY_PDF, "application", "pdf")))
        else:
            name, address, subject, text = rng.choice(STRANGERS)
            out.append(build(user, (name, address), subject, text, when, rng))
    return sorted(out[:count], key=lambda m: m["Date"].datetime)


def write_maildir(root, messages):
    owner = os.stat(os.path.dirname(root.rstrip("/")))
    for folder in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for path in [root] + [os.path.join(root, f) for f in ("cur", "new", "tmp")]:
        os.chown(path, owner.st_uid, owner.st_gid)
    read_before = datetime.now(timezone.utc) - timedelta(days=2)
    for number, message in enumerate(messages):
        when = message["Date"].datetime
        stamp = int(when.timestamp())
        # Mail of the last two days is new; older mail has been read.
        if when < read_before:
            path = os.path.join(root, "cur", f"{stamp}.demo{number}.ostrel:2,S")
        else:
            path = os.path.join(root, "new", f"{stamp}.demo{number}.ostrel")
        with open(path, "wb") as file:
            file.write(message.as_bytes())
        os.chown(path, owner.st_uid, owner.st_gid)
        os.utime(path, (stamp, stamp))


def main(argv):
    if argv[1:] == ["--known-senders"]:
        for _, address in PEOPLE + SERVICES + NEWSLETTERS:
            print(address)
        return 0
    if len(argv) != 5:
        print("usage: seed_mailbox.py MAILDIR USER COUNT SEED", file=sys.stderr)
        return 2
    root, user, count, seed = argv[1], argv[2], int(argv[3]), int(argv[4])
    write_maildir(root, messages_for(user, count, seed))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
