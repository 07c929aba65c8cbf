// Scoreboard: its pages. Every name is escaped where it is shown, and every page carries a
// policy that lets it run only its own script and style, from this board.
#include <dirent.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board.h"

namespace scores {
namespace {

// Builds the scoreboard's front page, answers for its style, script, service worker and manifest
// from strings in memory, and serves the game's own page. ReadGamePage loads a game's folder into
// a GamePage and sets `there` last; that flag decides whether Board::Page answers for the game and
// whether Board::Home offers Watch links. Home takes its lists from the store and has Runs draw
// them. Page chooses between the current game and the older ones by the run asked for or by the
// WebAssembly's name.
const char* const kPolicy =
    "default-src 'none'; img-src 'self'; style-src 'self'; script-src 'self'; "
    "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

// Served from an address of its own because kPolicy allows styles from 'self' only: a style block
// or attribute written into the page would be ignored by the browser. The class and id names are
// those that Runs, Home and kScript use.
const char* const kStyle = R"(body { margin: 0 auto; max-width: 60rem; padding: 1rem;
  background: #101018; color: #f0f0f0; font: 1rem/1.4 system-ui, sans-serif; }
a { color: #ffd84a; }
h1, h2 { font-weight: 600; }
section { margin-bottom: 2rem; }
ol { list-style: none; padding: 0; display: grid; gap: .5rem;
  grid-template-columns: repeat(auto-fill, minmax(12rem, 1fr)); }
li { background: #1c1c2a; border-radius: .4rem; padding: .5rem; }
li img { width: 100%; height: auto; aspect-ratio: 4 / 3; image-rendering: pixelated;
  background: #000; display: block; margin-bottom: .3rem; }
.rank { color: #9aa; margin-right: .3rem; }
.score { float: right; font-variant-numeric: tabular-nums; }
form { display: flex; flex-wrap: wrap; gap: .5rem; align-items: center; padding: 1rem;
  border: 2px dashed #556; border-radius: .4rem; }
form.over { border-color: #ffd84a; }
input, button { font: inherit; }
#said { min-height: 1.4em; }
)";

// Submits a file, chosen or dropped, with a name; says what the board answered, as text.
const char* const kScript = R"('use strict';
const form = document.getElementById('submit');
const file = document.getElementById('file');
const said = document.getElementById('said');
let dropped = null;
file.addEventListener('change', () => { dropped = null; });
form.addEventListener('dragover', (e) => { e.preventDefault(); form.classList.add('over'); });
form.addEventListener('dragleave', () => form.classList.remove('over'));
form.addEventListener('drop', (e) => {
  e.preventDefault();
  form.classList.remove('over');
  if (e.dataTransfer.files.length) {
    dropped = e.dataTransfer.files[0];
    said.textContent = 'To send: ' + dropped.name;
  }
});
form.addEventListener('submit', async (e) => {
  e.preventDefault();
  const chosen = dropped || file.files[0];
  if (!chosen) { said.textContent = 'Choose a recording first.'; return; }
  const name = document.getElementById('name').value;
  said.textContent = 'Verifying…';
  try {
    const answer = await fetch('/api/runs?name=' + encodeURIComponent(name),
                               { method: 'POST', body: chosen });
    const body = await answer.json();
    if (answer.status === 201) {
      said.textContent = 'Verified: ' + body.score + ', number ' + body.rank +
                         (body.day ? ' on the board of ' + body.day : ' of all time') + '.';
      setTimeout(() => location.reload(), 1500);
    } else {
      said.textContent = 'Not taken: ' + body.error;
    }
  } catch (err) {
    said.textContent = 'The board did not answer.';
  }
});
)";

// The service worker: the game's page and its files kept, so that it plays offline once visited.
// The page is asked of the board first (a new release shows at once), its WebAssembly never
// again (its name is its contents); the board's own answers are never kept.
const char* const kWorker = R"('use strict';
const kKept = 'lanepop-WASM';
const kFiles = ['/play', '/WASM', '/manifest.webmanifest', '/icon.png'];
self.addEventListener('install', e => {
  e.waitUntil(caches.open(kKept).then(c => c.addAll(kFiles)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', e => {
  e.waitUntil(caches.keys().then(names => Promise.all(
    names.filter(n => n !== kKept).map(n => caches.delete(n)))).then(() => self.clients.claim()));
});
self.addEventListener('fetch', e => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  if (url.pathname === '/play') {
    e.respondWith(fetch(e.request).then(answer => {
      if (answer.ok) caches.open(kKept).then(c => c.put('/play', answer.clone()));
      return answer;
    }).catch(() => caches.match('/play')));
  } else if (kFiles.includes(url.pathname)) {
    e.respondWith(caches.match(url.pathname).then(kept => kept || fetch(e.request)));
  }
});
)";

// For the files whose address stays the same when their contents change: a browser may go on using
// an old copy for up to an hour after an update.
Response Asset(const char* type, const char* body)
{
    Response r;
    r.type = type;
    r.body = body;
    r.headers.push_back({"Cache-Control", "max-age=3600"});
    return r;
}

// Whole-number arithmetic keeps the point a point in any locale, which a link needs. The padding
// matters: 61005 gives "61.005", where an unpadded remainder would give "61.5".
std::string Seconds(int64_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}

// A board's runs, each with its picture, its recording, and where the game's page is served, a
// link that watches it.
std::string Runs(const std::vector<Entry>& board, bool watchable)
{
    if (board.empty()) return "<p>No runs yet.</p>\n";
    std::string html = "<ol>\n";
    // The rank is the place in the list, so the store's order decides it, and equal scores get
    // successive ranks.
    int rank = 0;
    for (const Entry& e : board) {
        const std::string id = std::to_string(e.id);
        // The name is the player's own text and goes through Escaped; the other values put in are
        // numbers.
        html += "<li><img src=\"/runs/" + id + ".png\" loading=\"lazy\" width=\"640\" " +
                "height=\"480\" alt=\"\"><span class=\"rank\">" + std::to_string(++rank) +
                ".</span>" + Escaped(e.name) + "<span class=\"score\">" + std::to_string(e.score) +
                "</span><br>" +
                (watchable ? "<a href=\"/play?run=" + id + "&amp;from=" + Seconds(e.bestFromMs) +
                                 "\">Watch</a> · "
                           : "") +
                "<a href=\"/runs/" + id + ".lanepop\">Recording</a></li>\n";
    }
    return html + "</ol>\n";
}

}  // namespace

// Replaces the five characters that mean something in HTML, both quotes among them, so the result
// fits in text and in a quoted attribute. It goes byte by byte, which leaves UTF-8 whole: the
// bytes of its longer characters are all above ASCII. Text already escaped would be escaped twice.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Shows the board of one day, today's unless the query names another, above the board of all time,
// the links to earlier days and the form.
Response Board::Home(const Request& r)
{
    // The first ten characters of the time are its date, YYYY-MM-DD, the form in which days are
    // compared below.
    const std::string today = IsoTime(NowMs()).substr(0, 10);
    std::string day = today;
    int64_t start = 0;
    if (r.Has("day")) {
        // A day that DayStart does not accept is refused before the store is asked or anything is
        // drawn.
        if (!DayStart(r.query.at("day"), &start)) return Refusal(404, "no such board");
        day = r.query.at("day");
    }
    // The script stands in the head and looks up the form as soon as it runs; `defer` holds it
    // until the body has been read.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Lanepop scoreboard</title>\n<link rel=\"stylesheet\" href=\"/board.css\">\n"
        "<script src=\"/board.js\" defer></script></head><body>\n"
        "<h1>Lanepop scoreboard</h1>\n<p>Every score here was replayed by the game before it "
        "counted.</p>\n";
    html += "<section><h2>" + std::string(day == today ? "Today's game, " : "The game of ") + day +
            "</h2>\n" + Runs(store_.Board(day, 100), page_.there) + "</section>\n";
    // An empty day asks the store for the board of all time.
    html +=
        "<section><h2>All time</h2>\n" + Runs(store_.Board("", 100), page_.there) + "</section>\n";
    html += "<section><h2>Earlier days</h2>\n<p>";
    // Today is left out because the front page without a query already shows it.
    for (const std::string& d : store_.Days(60))
        if (d != today) html += "<a href=\"/?day=" + Escaped(d) + "\">" + Escaped(d) + "</a> ";
    html += "</p></section>\n";
    // kScript finds these elements by their ids, `submit`, `file`, `name` and `said`; a renamed
    // one breaks sending. The form has no address to send to: the script posts the file itself.
    html +=
        "<section><h2>Send a run</h2>\n<form id=\"submit\">"
        "<input id=\"file\" type=\"file\" accept=\".lanepop\" aria-label=\"Recording\">"
        "<input id=\"name\" required maxlength=\"16\" placeholder=\"Your name\" "
        "aria-label=\"Name\"><button>Send</button><span>or drop a .lanepop file here</span>"
        "</form>\n<p id=\"said\" role=\"status\"></p></section>\n</body></html>\n";
    Response page;
    page.type = "text/html; charset=utf-8";
    page.body = html;
    // Lets the page load its pictures, style and script and make the script's request to
    // /api/runs, all from this board; anything added from elsewhere needs a change in kPolicy
    // first.
    page.headers.push_back({"Content-Security-Policy", kPolicy});
    return page;
}

// Fills `page` from the folder, or gives false with the reason in `error`; the page may then be
// partly filled, but this call has not set its `there`.
bool ReadGamePage(const std::string& folder, GamePage* page, std::string* error)
{
    // Reads a whole file as bytes. An empty file counts as a failure, just like a missing one.
    const auto read = [&](const std::string& name, std::string* into) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        *into = bytes.str();
        if (!in || into->empty()) *error = "cannot read " + folder + "/" + name;
        return in && !into->empty();
    };
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        *error = "cannot read the folder " + folder;
        return false;
    }
    // Its WebAssembly, named by its contents: the one such name in the folder.
    for (const dirent* e; (e = readdir(dir));) {
        const std::string name = e->d_name;
        // "lanepop-" takes places 0 to 7, sixteen hexadecimal digits 8 to 23, and ".wasm" 24 to
        // 28: 29 in all. The first character that is no such digit must therefore be the point at
        // 24. The size is tested first, so substr(24) stays in range.
        if (name.size() == 29 && name.rfind("lanepop-", 0) == 0 &&
            name.find_first_not_of("0123456789abcdef", 8) == 24 && name.substr(24) == ".wasm")
            page->wasmName = name;
    }
    // Closed before the name is checked, so that both ways out release it.
    closedir(dir);
    if (page->wasmName.empty()) {
        *error = folder + " holds no lanepop-….wasm";
        return false;
    }
    // The WebAssembly is read under the name found above. The first failure stops the rest, so
    // `error` names that file.
    if (!read("index.html", &page->html) || !read("policy.txt", &page->policy) ||
        !read(page->wasmName, &page->wasm) || !read("icon.png", &page->icon))
        return false;
    // The policy becomes a header's value, where the line break that ends a text file must not
    // appear.
    while (!page->policy.empty() && std::isspace(static_cast<unsigned char>(page->policy.back())))
        page->policy.pop_back();
    page->there = true;
    return true;
}

// Answers for the board's style and script first, since they are needed even where no game is
// served; all the rest needs the game's page.
Response Board::Page(const Request& request)
{
    const std::string& path = request.path;
    if (path == "/board.css") return Asset("text/css; charset=utf-8", kStyle);
    if (path == "/board.js") return Asset("text/javascript; charset=utf-8", kScript);
    if (!page_.there) return Refusal(404, "no such page");
    // A run of older rules is watched in the page of its own game, whose code has a name of
    // its own.
    const GamePage* page = &page_;
    const auto asked = request.query.find("run");
    std::string version;
    // The order of the tests matters. With digits only and at most 18 of them, stoll can neither
    // fail nor overflow, as int64_t holds every 18-digit number; `count` then makes sure that `at`
    // finds the version. A run that fails any test gets the current game's page.
    if (path == "/play" && asked != request.query.end() && !asked->second.empty() &&
        asked->second.size() <= 18 &&
        asked->second.find_first_not_of("0123456789") == std::string::npos &&
        store_.Version(std::stoll(asked->second), &version) && olderPages_.count(version))
        page = &olderPages_.at(version);
    // The request for an older game's WebAssembly need not carry a run number, so here the path
    // alone picks the game.
    for (const auto& [rules, older] : olderPages_)
        if (path == "/" + older.wasmName) page = &older;
    Response r;
    if (path == "/play") {
        r.type = "text/html; charset=utf-8";
        r.body = page->html;
        // The game's page comes with the policy read from its own folder, not with the board's
        // kPolicy.
        r.headers.push_back({"Content-Security-Policy", page->policy});
    } else if (path == "/" + page->wasmName) {
        r.type = "application/wasm";
        r.body = page->wasm;
        // Named by its contents: the same name is the same bytes for good.
        r.headers.push_back({"Cache-Control", "public, max-age=31536000, immutable"});
    } else if (path == "/icon.png") {
        r.type = "image/png";
        // The icon, the manifest and the service worker belong to the current game, whichever page
        // was picked above.
        r.body = page_.icon;
    } else if (path == "/manifest.webmanifest") {
        r.type = "application/manifest+json";
        r.body =
            nlohmann::json{
                {"name", "Lanepop"},
                {"short_name", "Lanepop"},
                {"start_url", "/play"},
                {"scope", "/"},
                {"display", "fullscreen"},
                {"background_color", "#000000"},
                {"theme_color", "#000000"},
                {"icons", {{{"src", "/icon.png"}, {"sizes", "256x256"}, {"type", "image/png"}}}}}
                .dump();
    } else if (path == "/sw.js") {
        r.type = "text/javascript; charset=utf-8";
        r.body = kWorker;
        // Puts the current WebAssembly's name wherever kWorker says WASM. The loop ends because
        // that name is all in lower case and never brings the word back. The worker's cache is
        // named after it too, so a new build opens a new cache and the worker drops the old one
        // when it activates.
        for (size_t at; (at = r.body.find("WASM")) != std::string::npos;)
            r.body.replace(at, 4, page_.wasmName);
    } else {
        return Refusal(404, "no such page");
    }
    return r;
}

}  // namespace scores
