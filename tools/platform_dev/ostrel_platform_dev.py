#!/usr/bin/env python3
"""ostrel-platform-dev: stand-ins for the platform service and the hosted AI
service on loopback, so the app can be tried end to end and tested without
the real services. Everything lives in memory and is gone when it stops.

Only the standard library is used; each connection is served on a thread of
its own, and one lock guards the shared state.
"""

import argparse
import dataclasses
import datetime
import json
import re
import secrets
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PROG = "ostrel-platform-dev"
LOOPBACK = "127.0.0.1"
MAX_BODY_BYTES = 1 << 20
PERSONAL_PROVIDERS = ("openrouter", "openai", "anthropic", "gemini")
DEFAULT_ACCOUNT = ("dev@ostrel.test", "ostrel-dev", "Dev User")
ENTITLEMENTS = ["ai_rewrite", "ai_compose", "vault"]
WORDS_PER_CREDIT = 50

DESCRIPTION = f"""\
A development tool, not a product server: it stands in for the platform
service and the hosted AI service on 127.0.0.1 so that the app can be tried
end to end, and screen tests and screenshots can run, without the real
services. Nothing is persisted, nothing is secured beyond loopback, and no
outside AI service is ever called.

Platform service (default port 8010): sign-in, the account overview with its
plan and AI credits, writing actions, sender rules, AI access tokens that
expire, and a vault that keeps exactly the ciphertext it is sent.
AI service (default port 8080): answers to "/v1/ai/rewrite" and
"/v1/ai/compose" streamed as server-sent events, one word at a time. The
answer is a fixed transform of the draft: spacing, capitals and full stops
tidied; for an instruction with "short", "brief", "concise" or "summar" only
the first sentence of each paragraph is kept, with "formal" or
"professional" contractions are written out, with "friend" or "warm" a
friendly closing line is added. Requests with a personal provider get the
same answer and cost no credits; the others cost 1 credit per started
{WORDS_PER_CREDIT} words of answer.

Without --account there is one account: {DEFAULT_ACCOUNT[0]} with the
password "{DEFAULT_ACCOUNT[1]}".
"""


class ApiError(Exception):
    def __init__(self, status, code, message):
        super().__init__(message)
        self.status = status
        self.code = code
        self.message = message


def bad_request(message):
    return ApiError(400, "invalid_request", message)


def utc_text(moment):
    return moment.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def json_number(value):
    return int(value) if float(value).is_integer() else value


# ---------------------------------------------------------------------------
# State


@dataclasses.dataclass
class Account:
    public_id: str
    email: str
    password: str
    name: str
    credits: float
    plan_key: str = "free"
    plan_name: str = "Free"
    devices: list = dataclasses.field(default_factory=list)
    actions: list = dataclasses.field(default_factory=list)
    # (account_ref, rule_type, normalized_value) -> action; the last push wins.
    sender_rules: dict = dataclasses.field(default_factory=dict)
    # {"kcv": text, "version": number} or None while the account has no vault.
    vault: dict = None
    # entry id -> sealed blob, in the order the entries were first written.
    vault_entries: dict = dataclasses.field(default_factory=dict)

    def overview(self):
        return {
            "user": {"public_id": self.public_id, "name": self.name, "email": self.email},
            "plan": {"key": self.plan_key, "name": self.plan_name},
            "ai": {"credit_balance": json_number(self.credits), "entitlements": list(ENTITLEMENTS)},
        }


class Services:
    """The accounts and every token handed out, shared by both services."""

    def __init__(self, accounts, ai_token_ttl):
        self.lock = threading.Lock()
        self.accounts = {account.email.lower(): account for account in accounts}
        self.sessions = {}  # platform token -> account
        self.ai_tokens = {}  # AI access token -> (account, expiry)
        self.ai_token_ttl = ai_token_ttl
        self.last_activity = time.monotonic()
        self._ids = 0

    def next_id(self, prefix):
        self._ids += 1
        return f"{prefix}_{self._ids}"

    def touch(self):
        self.last_activity = time.monotonic()

    def sign_in(self, email, password, device_name, platform):
        account = self.accounts.get(email.strip().lower())
        if account is None or not secrets.compare_digest(account.password.encode(), password.encode()):
            raise ApiError(401, "invalid_credentials", "The e-mail address or the password is wrong.")
        device = {"id": self.next_id("dev"), "name": device_name, "platform": platform}
        account.devices.append(device)
        token = secrets.token_urlsafe(24)
        self.sessions[token] = account
        return token, device

    def account_for(self, token):
        account = self.sessions.get(token) if token else None
        if account is None:
            raise ApiError(401, "unauthenticated", "Sign in to continue.")
        return account

    def issue_ai_token(self, account):
        token = secrets.token_urlsafe(24)
        expiry = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(seconds=self.ai_token_ttl)
        self.ai_tokens[token] = (account, expiry)
        return token, expiry

    def account_for_ai(self, token):
        entry = self.ai_tokens.get(token) if token else None
        if entry is None:
            raise ApiError(401, "unauthenticated", "The AI access token is not valid.")
        account, expiry = entry
        if datetime.datetime.now(datetime.timezone.utc) >= expiry:
            raise ApiError(401, "token_expired", "The AI access token has expired.")
        return account


# ---------------------------------------------------------------------------
# HTTP plumbing shared by both services


class JsonHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ostrel-platform-dev"
    sys_version = ""
    # Set on the subclass: the service's name in the request log.
    label = ""
    routes = ()

    @property
    def services(self):
        return self.server.services

    def do_GET(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_PUT(self):
        self.dispatch()

    def do_DELETE(self):
        self.dispatch()

    def dispatch(self):
        self.request_id = "req_" + secrets.token_hex(6)
        self.services.touch()
        path = urllib.parse.urlsplit(self.path).path
        try:
            self.body = self.read_body()
            route, match = self.route_for(path)
            route(self, *[urllib.parse.unquote(group) for group in match.groups()])
        except ApiError as error:
            self.send_error_envelope(error)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def route_for(self, path):
        known_path = False
        for method, pattern, route in self.routes:
            match = re.fullmatch(pattern, path)
            if match:
                known_path = True
                if method == self.command:
                    return route, match
        if known_path:
            raise ApiError(405, "method_not_allowed", f"{self.command} is not allowed on {path}.")
        raise ApiError(404, "not_found", f"There is no endpoint at {path}.")

    def read_body(self):
        # Read whole before anything can fail, so that the connection stays
        # usable for the client's next request.
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            length = -1
        if not 0 <= length <= MAX_BODY_BYTES:
            self.close_connection = True
            raise ApiError(413, "too_large", "The request body is too large.")
        return self.rfile.read(length) if length else b""

    def read_json(self):
        if not self.body:
            return {}
        try:
            body = json.loads(self.body.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError):
            raise ApiError(400, "invalid_json", "The request body is not valid JSON.") from None
        if not isinstance(body, dict):
            raise bad_request("The request body must be a JSON object.")
        return body

    def bearer_token(self):
        header = self.headers.get("Authorization", "")
        return header[len("Bearer "):] if header.startswith("Bearer ") else None

    def send_bytes(self, status, body, content_type):
        self.send_response(status)
        if body is not None:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body or b"")))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def send_json(self, status, value):
        self.send_bytes(status, json.dumps(value).encode("utf-8"), "application/json")

    def send_data(self, data, status=200):
        self.send_json(status, {"data": data})

    def send_error_envelope(self, error):
        envelope = {"error": {"code": error.code, "message": error.message, "request_id": self.request_id}}
        self.send_json(error.status, envelope)

    def log_request(self, code="-", size="-"):
        if not self.server.quiet:
            path = urllib.parse.urlsplit(self.path).path
            sys.stderr.write(f"{PROG}: {self.label} {self.command} {path} {code}\n")

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if not self.server.quiet:
            sys.stderr.write(f"{PROG}: {self.label} {format % args}\n")


def required_text(body, name, allow_empty=False):
    value = body.get(name)
    if not isinstance(value, str) or (not allow_empty and not value.strip()):
        raise bad_request(f'"{name}" must be a non-empty text.')
    return value


def one_of(body, name, allowed):
    value = body.get(name)
    if value not in allowed:
        raise bad_request(f'"{name}" must be one of {", ".join(allowed)}.')
    return value


# ---------------------------------------------------------------------------
# Platform service


class PlatformHandler(JsonHandler):
    label = "platform"

    def signed_in(self):
        return self.services.account_for(self.bearer_token())

    def login(self):
        body = self.read_json()
        email = required_text(body, "email")
        password = required_text(body, "password", allow_empty=True)
        device_name = required_text(body, "device_name")
        platform = required_text(body, "platform")
        with self.services.lock:
            token, device = self.services.sign_in(email, password, device_name, platform)
        self.send_data({"token": token, "device": {"id": device["id"]}})

    def me(self):
        with self.services.lock:
            overview = self.signed_in().overview()
        self.send_data(overview)

    def compose_actions(self):
        with self.services.lock:
            actions = [dict(action) for action in self.signed_in().actions]
        self.send_data(actions)

    def create_compose_action(self):
        body = self.read_json()
        name = required_text(body, "name").strip()
        instruction = required_text(body, "instruction").strip()
        with self.services.lock:
            account = self.signed_in()
            action = {"id": self.services.next_id("act"), "name": name, "instruction": instruction}
            account.actions.append(action)
        self.send_data(dict(action), status=201)

    def sender_rules(self):
        body = self.read_json()
        rules = body.get("rules")
        if not isinstance(rules, list) or not all(isinstance(rule, dict) for rule in rules):
            raise bad_request('"rules" must be a list of objects.')
        decided = {}
        for rule in rules:
            key = (required_text(rule, "account_ref"), one_of(rule, "rule_type", ("address", "domain")),
                   required_text(rule, "normalized_value"))
            decided[key] = one_of(rule, "action", ("accept", "block"))
        with self.services.lock:
            self.signed_in().sender_rules.update(decided)
        self.send_bytes(204, None, None)

    def intelligence_token(self):
        self.read_json()
        with self.services.lock:
            token, expiry = self.services.issue_ai_token(self.signed_in())
        self.send_data({"token": token, "expires_at": utc_text(expiry)})

    def fetch_vault(self):
        with self.services.lock:
            account = self.signed_in()
            if account.vault is None:
                data = {"vault": None, "entries": None}
            else:
                entries = [{"id": entry_id, "blob": blob} for entry_id, blob in account.vault_entries.items()]
                data = {"vault": dict(account.vault), "entries": entries}
        self.send_data(data)

    def create_vault(self):
        body = self.read_json()
        kcv = required_text(body, "kcv")
        version = body.get("version")
        if isinstance(version, bool) or not isinstance(version, (int, float)):
            raise bad_request('"version" must be a number.')
        with self.services.lock:
            account = self.signed_in()
            # A new key-check value means a new key: the old entries could
            # never be opened with it, so they go.
            account.vault = {"kcv": kcv, "version": version}
            account.vault_entries.clear()
            vault = dict(account.vault)
        self.send_data({"vault": vault})

    def delete_vault(self):
        with self.services.lock:
            account = self.signed_in()
            existed = account.vault is not None
            account.vault = None
            account.vault_entries.clear()
        self.send_data({"deleted": existed})

    def put_vault_entry(self, entry_id):
        body = self.read_json()
        blob = required_text(body, "blob")
        with self.services.lock:
            account = self.signed_in()
            if account.vault is None:
                raise ApiError(409, "vault_missing", "This account has no vault yet; turn sync on first.")
            account.vault_entries[entry_id] = blob
        self.send_data({"id": entry_id})

    def delete_vault_entry(self, entry_id):
        with self.services.lock:
            account = self.signed_in()
            existed = account.vault_entries.pop(entry_id, None) is not None
        self.send_data({"id": entry_id, "deleted": existed})

    routes = (
        ("POST", r"/api/v1/auth/login", login),
        ("GET", r"/api/v1/me", me),
        ("GET", r"/api/v1/compose-actions", compose_actions),
        ("POST", r"/api/v1/compose-actions", create_compose_action),
        ("POST", r"/api/v1/sender-rules", sender_rules),
        ("POST", r"/api/v1/intelligence/token", intelligence_token),
        ("GET", r"/api/v1/vault", fetch_vault),
        ("PUT", r"/api/v1/vault", create_vault),
        ("DELETE", r"/api/v1/vault", delete_vault),
        ("PUT", r"/api/v1/vault/entries/([^/]+)", put_vault_entry),
        ("DELETE", r"/api/v1/vault/entries/([^/]+)", delete_vault_entry),
    )


# ---------------------------------------------------------------------------
# Hosted AI service: the answer and its stream

SENTENCE_END = re.compile(r"(?<=[.!?])\s+")
CONTRACTIONS = {
    "can't": "cannot", "won't": "will not", "don't": "do not", "doesn't": "does not", "didn't": "did not",
    "isn't": "is not", "aren't": "are not", "wasn't": "was not", "I'm": "I am", "I've": "I have",
    "I'll": "I will", "I'd": "I would", "it's": "it is", "that's": "that is", "let's": "let us",
    "we're": "we are", "you're": "you are", "they're": "they are", "couldn't": "could not",
    "wouldn't": "would not", "shouldn't": "should not",
}
CONTRACTION = re.compile(r"\b(" + "|".join(re.escape(word) for word in CONTRACTIONS) + r")\b", re.IGNORECASE)


def paragraphs_of(text):
    return [paragraph for paragraph in re.split(r"\n\s*\n", text.strip()) if paragraph.strip()]


def tidy_line(line):
    line = re.sub(r"[ \t]+", " ", line).strip()
    line = re.sub(r"\bi\b", "I", line)
    line = re.sub(r"(^|[.!?] )([a-z])", lambda match: match.group(1) + match.group(2).upper(), line)
    return line


def tidy(text):
    tidied = []
    for paragraph in paragraphs_of(text):
        lines = [tidy_line(line) for line in paragraph.splitlines() if line.strip()]
        if lines and lines[-1][-1].isalnum():
            lines[-1] += "."
        tidied.append("\n".join(lines))
    return "\n\n".join(tidied)


def first_sentences(text):
    return "\n\n".join(SENTENCE_END.split(paragraph.replace("\n", " "))[0] for paragraph in paragraphs_of(text))


def write_out_contractions(text):
    def expand(match):
        word = match.group(0)
        full = next(value for key, value in CONTRACTIONS.items() if key.lower() == word.lower())
        return full[0].upper() + full[1:] if word[0].isupper() else full

    return CONTRACTION.sub(expand, text)


def answer_for(content, instruction=None):
    """The generated text: a fixed function of the draft and the instruction."""
    text = tidy(content)
    wish = (instruction or "").lower()
    if any(word in wish for word in ("short", "brief", "concise", "summar")):
        return first_sentences(text)
    if "formal" in wish or "professional" in wish:
        return write_out_contractions(text)
    if "friend" in wish or "warm" in wish:
        return text + "\n\nHope you are doing well, and thanks so much!"
    return text


def pieces_of(answer):
    """The answer as it is streamed: each word with the white space before it."""
    return re.findall(r"\s*\S+", answer)


def credits_for(pieces):
    return 1 + (len(pieces) - 1) // WORDS_PER_CREDIT


class IntelligenceHandler(JsonHandler):
    label = "ai"

    def rewrite(self):
        self.stream_answer(with_instruction=False)

    def compose(self):
        self.stream_answer(with_instruction=True)

    def stream_answer(self, with_instruction):
        body = self.read_json()
        content = required_text(body, "content")
        instruction = required_text(body, "instruction") if with_instruction else None
        personal = self.personal_provider(body)
        with self.services.lock:
            account = self.services.account_for_ai(self.bearer_token())
            if not personal and account.credits < 1:
                raise ApiError(402, "insufficient_credits", "You have no AI credits left.")

        pieces = pieces_of(answer_for(content, instruction))
        credits = 0 if personal else credits_for(pieces)
        self.start_event_stream()
        self.send_event("started", {"request_id": self.request_id})
        for piece in pieces:
            time.sleep(self.server.token_delay)
            self.send_event("delta", {"text": piece})
        with self.services.lock:
            account.credits = max(0, account.credits - credits)
        prompt_words = len((content + " " + (instruction or "")).split())
        self.send_event("usage", {"input_tokens": prompt_words, "output_tokens": len(pieces), "credits_used": credits})
        self.send_event("completed", {"request_id": self.request_id})
        self.send_chunk(b"")

    @staticmethod
    def personal_provider(body):
        provider = body.get("provider")
        if provider is None:
            return False
        if (not isinstance(provider, dict) or provider.get("mode") != "personal"
                or provider.get("provider") not in PERSONAL_PROVIDERS
                or not isinstance(provider.get("api_key"), str) or not provider["api_key"].strip()):
            raise bad_request('"provider" must be {"mode": "personal", "provider": one of '
                              + ", ".join(PERSONAL_PROVIDERS) + ', "api_key": a non-empty text}.')
        return True

    def start_event_stream(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream; charset=utf-8")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()

    def send_event(self, name, data):
        self.send_chunk(f"event: {name}\ndata: {json.dumps(data)}\n\n".encode("utf-8"))

    def send_chunk(self, payload):
        self.wfile.write(f"{len(payload):x}\r\n".encode("ascii") + payload + b"\r\n")
        self.wfile.flush()

    routes = (
        ("POST", r"/v1/ai/rewrite", rewrite),
        ("POST", r"/v1/ai/compose", compose),
    )


# ---------------------------------------------------------------------------
# Start-up and the safeguards that stop it


class DevServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, handler, services, options):
        super().__init__((LOOPBACK, port), handler)
        self.services = services
        self.quiet = options.quiet
        self.token_delay = options.token_delay_ms / 1000.0


def parse_account(text):
    parts = text.split(":", 2)
    if len(parts) < 2 or "@" not in parts[0] or not parts[1]:
        raise argparse.ArgumentTypeError(f"expected EMAIL:PASSWORD[:NAME], got {text.split(':', 1)[0]}:…")
    name = parts[2] if len(parts) == 3 and parts[2] else parts[0].split("@")[0].capitalize()
    return parts[0], parts[1], name


def non_negative(kind):
    def parse(text):
        value = kind(text)
        if value < 0:
            raise argparse.ArgumentTypeError(f"must not be negative: {text}")
        return value

    return parse


def port_number(text):
    value = int(text)
    if not 0 <= value <= 65535:
        raise argparse.ArgumentTypeError(f"not a port number: {text}")
    return value


def parse_options(argv):
    parser = argparse.ArgumentParser(prog=PROG, description=DESCRIPTION,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--platform-port", type=port_number, default=8010, metavar="PORT",
                        help="port of the platform service on 127.0.0.1 (default 8010; 0 picks a free one)")
    parser.add_argument("--ai-port", type=port_number, default=8080, metavar="PORT",
                        help="port of the AI service on 127.0.0.1 (default 8080; 0 picks a free one)")
    parser.add_argument("--account", type=parse_account, action="append", metavar="EMAIL:PASSWORD[:NAME]",
                        help="an account that can sign in; may be given several times "
                             f"(default: {DEFAULT_ACCOUNT[0]}:{DEFAULT_ACCOUNT[1]})")
    parser.add_argument("--credits", type=non_negative(float), default=100, metavar="N",
                        help="AI credits each account starts with (default 100)")
    parser.add_argument("--ai-token-ttl", type=non_negative(int), default=900, metavar="SECONDS",
                        help="lifetime of an AI access token (default 900)")
    parser.add_argument("--token-delay-ms", type=non_negative(int), default=40, metavar="MS",
                        help="pause before each streamed word (default 40)")
    parser.add_argument("--idle-timeout", type=non_negative(int), default=0, metavar="SECONDS",
                        help="stop after this long without a request (default 0: never)")
    parser.add_argument("--exit-with-stdin", action="store_true",
                        help="stop when standard input is closed, e.g. when the process that "
                             "started this one ends")
    parser.add_argument("--quiet", action="store_true", help="do not log requests to standard error")
    return parser.parse_args(argv)


def make_accounts(options):
    accounts = []
    for number, (email, password, name) in enumerate(options.account or [DEFAULT_ACCOUNT], start=1):
        accounts.append(Account(public_id=f"usr_{number}", email=email, password=password, name=name,
                                credits=options.credits))
        accounts[-1].actions.append({"id": f"act_seed_{number}", "name": "Make it friendlier",
                                     "instruction": "Make the tone warmer and friendlier."})
    return accounts


def watch_stdin(stop):
    while sys.stdin.buffer.read(4096):
        pass
    stop.set()


def watch_idleness(services, timeout, stop):
    while not stop.wait(1.0):
        if time.monotonic() - services.last_activity > timeout:
            stop.set()


def main(argv):
    options = parse_options(argv)
    services = Services(make_accounts(options), options.ai_token_ttl)
    try:
        platform = DevServer(options.platform_port, PlatformHandler, services, options)
        intelligence = DevServer(options.ai_port, IntelligenceHandler, services, options)
    except OSError as error:
        print(f"{PROG}: cannot listen on {LOOPBACK}: {error.strerror}", file=sys.stderr)
        return 1

    stop = threading.Event()
    for server in (platform, intelligence):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    if options.exit_with_stdin:
        threading.Thread(target=watch_stdin, args=(stop,), daemon=True).start()
    if options.idle_timeout:
        threading.Thread(target=watch_idleness, args=(services, options.idle_timeout, stop), daemon=True).start()

    print(f"{PROG}: platform service on http://{LOOPBACK}:{platform.server_address[1]}", flush=True)
    print(f"{PROG}: AI service on http://{LOOPBACK}:{intelligence.server_address[1]}", flush=True)
    print(f"{PROG}: accounts: {', '.join(account.email for account in services.accounts.values())}", flush=True)

    while not stop.wait(0.5):
        pass
    for server in (platform, intelligence):
        server.shutdown()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
