#include "hosts/shared/online_panel.h"

#include <algorithm>

namespace korv {
namespace {

// The game's own colours: a yellow heading, white choices, the chosen one on cyan, the
// session's words in light cyan, trouble in light red, good news in light green, hints grey.
constexpr std::uint8_t kCyan = 3, kGrey = 7, kGreen = 10, kLightCyan = 11, kLightRed = 12,
                       kYellow = 14, kWhite = 15;
// A lobby's list shows this many sessions; the rest are counted, so the box stays on screen.
constexpr std::size_t kMostListed = 8;
constexpr const char* kUsualPortText = "31866";
// The choices' rows follow the heading and a blank row.
constexpr std::size_t kFirstChoiceRow = 2;
// The rows of a panel with a two-row message and a host's three rows of addresses.
constexpr std::size_t kLeastRows = 17;

// A label and its field, whose end is shown when the row has no room for all of it: what is
// being typed stays in view.
std::string withField(std::string_view label, const std::string& text, bool chosen) {
    std::size_t labelColumns = 0;
    for (const char c : label) labelColumns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The row's two leading spaces, the cursor and the "..." of a cut field.
    const std::size_t room = OnlinePanel::kColumns - 2 - labelColumns - 1;
    std::string shown = text.size() > room ? "..." + text.substr(text.size() - (room - 3)) : text;
    return std::string(label) + shown + (chosen ? "_" : "");
}

OverlayRow plain(std::string text, std::uint8_t ink) {
    return OverlayRow{std::move(text), ink, std::nullopt, false};
}

// A message may be long (an option parser's reason, a lobby's): rows of the panel's width in
// characters, cut at spaces where it can.
void addWrapped(std::vector<OverlayRow>& rows, const std::string& text, std::uint8_t ink) {
    const auto starts = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    std::string_view rest(text);
    while (!rest.empty()) {
        // The byte after the row's last character, and the last space before it.
        std::size_t end = 0, space = std::string_view::npos;
        for (std::size_t chars = 0; end < rest.size(); ++end) {
            if (!starts(rest[end])) continue;
            if (chars++ == static_cast<std::size_t>(OnlinePanel::kColumns)) break;
            if (rest[end] == ' ') space = end;
        }
        const bool whole = end == rest.size();
        const std::size_t cut =
            whole || space == std::string_view::npos || space == 0 ? end : space;
        rows.push_back(plain(std::string(rest.substr(0, cut)), ink));
        rest.remove_prefix(cut);
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
}

}  // namespace

OnlinePanel::OnlinePanel(PanelServices& services) : services_(services), port_(kUsualPortText) {
    if (const auto joined = services_.joinedSession()) address_ = joined->address;
    const LobbySetting setting = services_.readLobby();
    lobby_ = savedLobby_ = setting.lobby;
    if (!setting.warning.empty())
        say("Настройка лобби не прочитана (the lobby setting was not read): " + setting.warning,
            true);
}

void OnlinePanel::open() {
    if (open_) return;
    open_ = true;
    changed();
}

void OnlinePanel::close() {
    if (!open_) return;
    open_ = false;
    changed();
}

std::vector<OnlinePanel::Choice> OnlinePanel::choices() const {
    std::vector<Choice> c{
        {Item::Host}, {Item::Address}, {Item::Join}, {Item::Watch}, {Item::Lobby}};
    if (services_.lobbyBuilt()) {
        c.push_back({Item::List});
        for (std::size_t i = 0; i < std::min(listed_.size(), kMostListed); ++i)
            c.push_back({Item::Listed, i});
    }
    return c;
}

std::optional<std::vector<std::string>> OnlinePanel::press(Key key) {
    const std::size_t count = choices().size();
    std::optional<std::vector<std::string>> started;
    switch (key) {
        case Key::Up:
            chosen_ = (chosen_ + count - 1) % count;
            break;
        case Key::Down:
            chosen_ = (chosen_ + 1) % count;
            break;
        case Key::Escape:
            close();
            return std::nullopt;
        case Key::Backspace:
            if (std::string* f = field(); f && !f->empty()) f->pop_back();
            break;
        case Key::Enter:
            started = act();
            break;
    }
    changed();
    return started;
}

std::optional<std::vector<std::string>> OnlinePanel::click(std::size_t row) {
    if (row < kFirstChoiceRow || row - kFirstChoiceRow >= choices().size()) return std::nullopt;
    chosen_ = row - kFirstChoiceRow;
    changed();
    if (field()) return std::nullopt;
    return press(Key::Enter);
}

void OnlinePanel::type(std::string_view utf8) {
    std::string* f = field();
    if (!f) return;
    for (const char c : utf8) {
        // Addresses, ports and codes are plain ASCII: anything else could only be refused.
        if (c > ' ' && c < 127 && f->size() < kLongestField) f->push_back(c);
    }
    changed();
}

std::string* OnlinePanel::field() {
    switch (choices()[chosen_].item) {
        case Item::Host:
            return &port_;
        case Item::Address:
            return &address_;
        case Item::Lobby:
            return &lobby_;
        default:
            return nullptr;
    }
}

void OnlinePanel::choose(Item item) {
    const std::vector<Choice> c = choices();
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i].item == item) chosen_ = i;
}

void OnlinePanel::say(std::string text, bool trouble) {
    message_ = std::move(text);
    trouble_ = trouble;
    changed();
}

std::optional<std::vector<std::string>> OnlinePanel::act() {
    const Choice choice = choices()[chosen_];
    switch (choice.item) {
        case Item::Host: {
            std::vector<std::string> arguments{"--host", port_.empty() ? kUsualPortText : port_};
            if (services_.lobbyBuilt() && !savedLobby_.empty()) {
                arguments.push_back("--lobby");
                arguments.push_back(savedLobby_);
            }
            return start(std::move(arguments));
        }
        case Item::Address:
            choose(Item::Join);
            return std::nullopt;
        case Item::Join:
            return peer("--join");
        case Item::Watch:
            return peer("--watch");
        case Item::Lobby:
            saveLobby();
            return std::nullopt;
        case Item::List:
            listSessions();
            return std::nullopt;
        case Item::Listed:
            address_ = listed_[choice.listed].code;
            choose(Item::Join);
            say("Код " + address_ +
                    ": Enter — играть, или «Смотреть» (the code is set: join or watch)",
                false);
            return std::nullopt;
    }
    return std::nullopt;
}

// Joins or watches the address typed, or the session of that code through the lobby.
std::optional<std::vector<std::string>> OnlinePanel::peer(const char* option) {
    if (address_.empty()) {
        choose(Item::Address);
        say("Введите адрес ведущего (type the host's address)", true);
        return std::nullopt;
    }
    std::vector<std::string> arguments{option, address_};
    if (services_.lobbyBuilt() && services_.isSessionCode(address_)) {
        if (savedLobby_.empty()) {
            choose(Item::Lobby);
            say("Для кода нужно лобби: задайте его (a code needs a lobby: set it)", true);
            return std::nullopt;
        }
        arguments.push_back("--lobby");
        arguments.push_back(savedLobby_);
    }
    return start(std::move(arguments));
}

std::optional<std::vector<std::string>> OnlinePanel::start(std::vector<std::string> arguments) {
    if (const auto refusal = services_.refusal(arguments)) {
        say("Не получится (that will not start): " + *refusal, true);
        return std::nullopt;
    }
    return arguments;
}

void OnlinePanel::saveLobby() {
    if (const auto error = services_.saveLobby(lobby_)) {
        say("Лобби не сохранено (the lobby was not kept): " + *error, true);
        return;
    }
    savedLobby_ = lobby_;
    say(lobby_.empty() ? "Лобби не задано (no lobby)" : "Лобби сохранено (the lobby is kept)",
        false);
}

void OnlinePanel::listSessions() {
    if (savedLobby_.empty()) {
        choose(Item::Lobby);
        say("Сначала задайте лобби (set the lobby first)", true);
        return;
    }
    OpenSessions list = services_.listSessions(savedLobby_);
    listed_ = std::move(list.sessions);
    if (!list.error.empty())
        say("Список не получен (no list): " + list.error, true);
    else
        say(listed_.empty() ? "В лобби нет открытых игр (no open sessions)"
                            : "Выберите игру (pick a session)",
            false);
}

void OnlinePanel::showInvitation(const SessionInvitation& invitation) {
    if (invitation == invitation_) return;
    invitation_ = invitation;
    changed();
}

void OnlinePanel::showStatus(std::string_view status) {
    if (status == status_) return;
    status_ = std::string(status);
    changed();
}

OverlayRow OnlinePanel::choiceRow(const Choice& choice, bool chosen) const {
    const bool codes = services_.lobbyBuilt();
    std::string text;
    switch (choice.item) {
        case Item::Host:
            // As --host, it takes ADDR:PORT too.
            text = withField("Создать игру (host a session), порт (port): ", port_, chosen);
            break;
        case Item::Address:
            text = withField(codes ? "Адрес или код (address or code): "
                                   : "Адрес ведущего (the host's address): ",
                             address_, chosen);
            break;
        case Item::Join:
            text = "Играть у ведущего (join: your mouse flies the top ship)";
            break;
        case Item::Watch:
            text = "Смотреть игру (watch)";
            break;
        case Item::Lobby:
            text = withField("Лобби (lobby): ", lobby_, chosen);
            break;
        case Item::List:
            text = "Открытые игры лобби (the lobby's open sessions)";
            break;
        case Item::Listed: {
            const OpenSession& s = listed_[choice.listed];
            text = "  " + s.code + "  " +
                   (s.seatFree ? "место свободно (seat free)" : "место занято (seat taken)") +
                   ", на связи (peers): " + std::to_string(s.peers) + ", " + s.version;
            break;
        }
    }
    return OverlayRow{"  " + text, kWhite,
                      chosen ? std::optional<std::uint8_t>(kCyan) : std::nullopt, false};
}

std::vector<OverlayRow> OnlinePanel::rows() const {
    // The heading and a blank row, kFirstChoiceRow of them.
    std::vector<OverlayRow> rows{{"Игра по сети (online play)", kYellow, std::nullopt, true}, {}};
    const std::vector<Choice> c = choices();
    for (std::size_t i = 0; i < c.size(); ++i) rows.push_back(choiceRow(c[i], i == chosen_));
    if (listed_.size() > kMostListed)
        rows.push_back(plain(
            "    и ещё " + std::to_string(listed_.size() - kMostListed) + " (and more)", kGrey));
    rows.emplace_back();
    if (!invitation_.code.empty())
        rows.push_back(plain("Код игры (session code): " + invitation_.code, kYellow));
    if (!invitation_.internet.empty())
        rows.push_back(plain(
            "Из интернета (peers on the internet join at): " + invitation_.internet, kLightCyan));
    if (!invitation_.addresses.empty()) {
        rows.push_back(
            plain("Вы ведущий; дайте игрокам адрес (you host; peers join at):", kLightCyan));
        std::string at;
        for (const std::string& a : invitation_.addresses) at += (at.empty() ? "  " : ", ") + a;
        rows.push_back(plain(at, kLightCyan));
        if (!invitation_.pageAddresses.empty())
            rows.push_back(
                plain("  страницы (pages): " + invitation_.pageAddresses.front(), kLightCyan));
    }
    if (const auto joined = services_.joinedSession()) addWrapped(rows, joined->shown, kLightCyan);
    if (!status_.empty()) addWrapped(rows, status_, kLightCyan);
    if (!message_.empty()) addWrapped(rows, message_, trouble_ ? kLightRed : kGreen);
    // The box keeps its place while a message comes and goes: only a long one makes it grow.
    while (rows.size() < kLeastRows - 4) rows.emplace_back();
    rows.emplace_back();
    rows.push_back(plain("Вверх, вниз: выбор (choose); Enter: выполнить (go)", kGrey));
    rows.push_back(plain("Esc или F9: закрыть (close)", kGrey));
    rows.push_back(
        plain("Новая игра по сети заканчивает эту (a new session ends this game)", kGrey));
    return rows;
}

}  // namespace korv
