// The sources as a whole: every sentence the program or the page shows is written in src/words,
// no reader includes the words, and no header includes itself through others.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path sources = SOURCE_DIR;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The files under src/ whose names end with one of extensions, by their path from src/.
std::vector<std::string> sourceFiles(std::initializer_list<std::string_view> extensions) {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sources)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() &&
        std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
      files.push_back(entry.path().lexically_relative(sources).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A sentence: three words or more, a word being letters (an apostrophe or a hyphen inside
// them allowed) with the punctuation around it left out. "of %.0f MB read" is one, "UTF-16",
// "ls -l" and "%3u%%" are none.
bool isSentence(std::string_view text) {
  int words = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
    std::string_view token = text.substr(at, end - at);
    at = end + 1;
    const auto punctuation = [](char c) {
      return std::string_view(".,;:!?()\"'<>[]{}").find(c) != std::string_view::npos;
    };
    while (!token.empty() && punctuation(token.front()))
      token.remove_prefix(1);
    while (!token.empty() && punctuation(token.back()))
      token.remove_suffix(1);
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (!token.empty() && letter(token.front()) &&
        std::all_of(token.begin(), token.end(),
                    [&](char c) { return letter(c) || c == '\'' || c == '-'; }))
      ++words;
  }
  return words >= 3;
}

struct Literal {
  std::size_t line = 0;
  std::string text;
};

// The text of the literal quoted by source[at], and where it ends (at its closing quote). A
// JavaScript template's ${...} stands as a word.
std::pair<std::string, std::size_t> quotedAt(std::string_view source, std::size_t at) {
  const char quote = source[at];
  std::string text;
  std::size_t j = at + 1;
  while (j < source.size() && source[j] != quote) {
    if (source[j] == '\\') {
      text += source.substr(j, 2);
      j += 2;
    } else if (quote == '`' && source.substr(j, 2) == "${") {
      for (int depth = 0; j < source.size(); ++j) {
        depth += source[j] == '{' ? 1 : source[j] == '}' ? -1 : 0;
        if (depth == 0 && source[j] == '}')
          break;
      }
      ++j;
      text += " x ";
    } else
      text += source[j++];
  }
  return {text, j};
}

// Where the JavaScript regular expression that begins at source[at] ends: past its last "/".
std::size_t pastRegex(std::string_view source, std::size_t at) {
  bool inClass = false;
  std::size_t j = at + 1;
  for (; j < source.size() && (source[j] != '/' || inClass) && source[j] != '\n'; ++j) {
    if (source[j] == '\\')
      ++j;
    else if (source[j] == '[')
      inClass = true;
    else if (source[j] == ']')
      inClass = false;
  }
  return j + 1;
}

// The string literals of C++ or JavaScript source, comments left out. Adjacent C++ literals are
// one; regular expressions are passed over.
std::vector<Literal> literalsOf(std::string_view source, bool javaScript) {
  std::vector<Literal> literals;
  char before = '(';  // the last character of code before here, for telling a regex
  bool joins = false; // the literal being read continues the one before (C++)
  for (std::size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (source.substr(i, 2) == "//") {
      i = std::min(source.find('\n', i), source.size());
    } else if (source.substr(i, 2) == "/*") {
      i = std::min(source.find("*/", i + 2), source.size()) + 2;
    } else if (c == '"' || (javaScript && (c == '\'' || c == '`'))) {
      auto [text, end] = quotedAt(source, i);
      if (joins && !literals.empty())
        literals.back().text += text;
      else
        literals.push_back(
            {static_cast<std::size_t>(std::count(source.begin(), source.begin() + i, '\n')) + 1,
             std::move(text)});
      i = end + 1;
      before = c;
      joins = !javaScript;
    } else if (c == '\'') {
      // A C++ character literal.
      i = source.find('\'', source[i + 1] == '\\' ? i + 3 : i + 2) + 1;
      before = c;
    } else if (javaScript && c == '/' &&
               std::string_view("(,=:[!&|?{};").find(before) != std::string_view::npos) {
      i = pastRegex(source, i);
      before = '/';
    } else {
      if (!std::isspace(static_cast<unsigned char>(c))) {
        before = c;
        joins = false;
      }
      ++i;
    }
  }
  return literals;
}

struct HtmlText {
  // The id of the innermost element with one around the text (or of the element it is an
  // attribute of), else the tag of the outermost element without one in the page's body.
  std::string within;
  std::string text;
};

// The value of the attribute in tag that key (' name="') begins, in double quotes; empty when
// there is none.
std::string attributeValue(std::string_view tag, std::string_view key) {
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos)
    return {};
  const std::size_t from = at + key.size();
  return std::string(tag.substr(from, tag.find('"', from) - from));
}

// The text an HTML page shows, with the element each stands in: the text of an element, its
// inline markup's included, and the attributes shown to a person (title, aria-label,
// placeholder, alt). Comments, scripts and styles are left out.
std::vector<HtmlText> textsOf(std::string_view html) {
  constexpr std::string_view empty[] = {"meta", "input", "br", "img", "link", "hr", "!DOCTYPE"};
  constexpr std::string_view containers[] = {"html", "head", "body", "main"};
  std::vector<HtmlText> texts;
  std::vector<std::string> around{"html"};
  std::string text;
  bool joins = false; // the text read continues the last of texts
  const auto flush = [&] {
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
      if (joins && texts.back().within == around.back())
        texts.back().text += text;
      else
        texts.push_back({around.back(), text});
      joins = true;
    }
    text.clear();
  };
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      text += html[i++];
      continue;
    }
    flush();
    if (html.substr(i, 4) == "<!--") {
      i = html.find("-->", i) + 3;
      continue;
    }
    const std::size_t end = html.find('>', i);
    const std::string_view tag = html.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag.starts_with('/')) {
      if (around.size() > 1)
        around.pop_back();
      continue;
    }
    const std::string name(tag.substr(0, tag.find_first_of(" \t\r\n")));
    std::string within = attributeValue(tag, " id=\"");
    if (within.empty())
      within = std::find(std::begin(containers), std::end(containers), around.back()) ==
                       std::end(containers)
                   ? around.back()
                   : name;
    for (const std::string_view key : {" title=\"", " aria-label=\"", " placeholder=\"", " alt=\""})
      if (std::string value = attributeValue(tag, key); !value.empty()) {
        texts.push_back({within, value});
        joins = false;
      }
    if (name == "script" || name == "style") {
      i = html.find("</" + name, i);
      continue;
    }
    if (std::find(std::begin(empty), std::end(empty), name) == std::end(empty))
      around.push_back(within);
  }
  return texts;
}

// Literals of code outside src/words that are sentences and say nothing to a person, with why.
const std::map<std::string, std::string, std::less<>> literalsAllowed = {
    // sample_term_base.cpp: fields of the term base that warms the page's core up, never shown.
    {"preview package setting upload channel archive workbook node token account", "data"},
    {"field holding the name of a user's mailbox", "data"},
    {"copying a file from a server to this device", "data"},
};

// The page's own text that is written as sentences (the paragraphs and hints of the page
// itself, by the element they stand in), and why it is not the core's.
const std::map<std::string, std::string, std::less<>> pageTextAllowed = {
    {"lead", "what the page is and does, shown before any file is chosen"},
    {"footer", "the page's version and what it has in common with the program"},
    {"drop-hint", "the hint of the file control"},
    {"grid-keys", "the keys of the grid, the page's own control"},
    {"no-core", "shown when the core cannot start, so the core cannot word it"},
};

// In the page's HTML, a label or a heading names a control or a part of the page, and is the
// page's own; a sentence there is text that ends with a full stop.
bool isPageSentence(const std::string& text) {
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return isSentence(text) && last != std::string::npos && text[last] == '.';
}

TEST(Sources, EverySentenceIsWrittenInTheWords) {
  std::vector<std::string> found;
  for (const std::string& file : sourceFiles({".cpp", ".hpp", ".js", ".html"})) {
    if (file.starts_with("words/"))
      continue;
    const std::string source = slurp(sources / file);
    if (file.ends_with(".html")) {
      for (const HtmlText& t : textsOf(source))
        if (isPageSentence(t.text) && !pageTextAllowed.contains(t.within))
          found.push_back(file + " in #" + t.within + ": " + t.text);
      continue;
    }
    for (const Literal& l : literalsOf(source, file.ends_with(".js")))
      if (isSentence(l.text) && !literalsAllowed.contains(l.text))
        found.push_back(file + ":" + std::to_string(l.line) + ": \"" + l.text + "\"");
  }
  std::string list;
  for (const std::string& f : found)
    list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "sentences outside src/words:" << list;
}

// What the test above takes for a sentence, and where it finds them.
TEST(Sources, SentencesAndLiteralsAreToldApart) {
  for (const auto& [text, sentence] : std::vector<std::pair<std::string, bool>>{
           {"the document ends before the root element closes", true},
           {" of %.0f MB read", true},
           {"Press Enter to close this window.\\n", true},
           {"UTF-16", false},
           {"ls -l", false},
           {"%3u%%", false},
           {"<martif>", false},
           {"default-src 'none'", false}})
    EXPECT_EQ(isSentence(text), sentence) << text;
  const std::vector<Literal> literals = literalsOf(
      "// a comment: not a literal\nf(\"one two \"\n  \"three\", 'x', \"two words\");", false);
  ASSERT_EQ(literals.size(), 2u);
  EXPECT_EQ(literals[0].line, 2u);
  EXPECT_EQ(literals[0].text, "one two three");
  const std::vector<Literal> script =
      literalsOf("const a = /it's \"a\" regex/g; /* 'no' */ b(`x ${c('y')} z`, 1 / 2, 'q');", true);
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0].text, "x  x  z");
  EXPECT_EQ(script[1].text, "q");
  const std::vector<HtmlText> page =
      textsOf("<p id=\"a\">One <b>two</b> three.</p><!-- a comment. --><input title=\"Name it "
              "here\"><script>'no'</script><footer>Made here.</footer>");
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0].within, "a");
  EXPECT_EQ(page[0].text, "One two three.");
  EXPECT_EQ(page[1].within, "input");
  EXPECT_EQ(page[1].text, "Name it here");
  EXPECT_EQ(page[2].within, "footer");
}

// The includes of each source file under src/, by paths from src/ ("" includes only).
std::map<std::string, std::vector<std::string>> includeGraph() {
  std::map<std::string, std::vector<std::string>> graph;
  for (const std::string& file : sourceFiles({".cpp", ".hpp"})) {
    std::vector<std::string>& includes = graph[file];
    std::ifstream in(sources / file);
    for (std::string line; std::getline(in, line);) {
      constexpr std::string_view directive = "#include \"";
      if (line.starts_with(directive))
        includes.push_back(line.substr(directive.size(), line.rfind('"') - directive.size()));
    }
  }
  return graph;
}

// No reader includes the words: the reading reports faults, and the words are written above it.
TEST(Sources, NoReaderIncludesTheWords) {
  for (const auto& [file, includes] : includeGraph()) {
    if (!file.starts_with("reading/"))
      continue;
    for (const std::string& include : includes)
      EXPECT_FALSE(include.starts_with("words/")) << file << " includes " << include;
  }
}

// A header never includes itself through others.
TEST(Sources, TheIncludesHaveNoCircle) {
  const std::map<std::string, std::vector<std::string>> graph = includeGraph();
  std::map<std::string, int> state; // 1 on the path being walked, 2 done
  std::vector<std::string> path;
  const auto walk = [&](const auto& self, const std::string& file) -> void {
    state[file] = 1;
    path.push_back(file);
    if (const auto it = graph.find(file); it != graph.end())
      for (const std::string& include : it->second) {
        if (state[include] == 1) {
          std::string circle;
          for (auto at = std::find(path.begin(), path.end(), include); at != path.end(); ++at)
            circle += *at + " -> ";
          ADD_FAILURE() << "a circle: " << circle << include;
        } else if (state[include] == 0)
          self(self, include);
      }
    path.pop_back();
    state[file] = 2;
  };
  for (const auto& [file, includes] : graph)
    if (state[file] == 0)
      walk(walk, file);
}

} // namespace
