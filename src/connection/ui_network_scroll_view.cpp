/*
 * Drives the lobby guide and the phone's desktop list from the discovery table, once per frame.
 * The update picks the desktop or phone half; both end by choosing one guide state, whose setter
 * swaps the panels. The phone half first rebuilds the list if the table moved on, then advances a
 * running turn, then reads the network layer for the state. A turn begins with a press on a paired
 * entry and lives in turn_ across frames and rebuilds, until a key is proved or the addresses run
 * out.
 */
#include "connection/ui_network_scroll_view.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "connection/personal_network_manager.h"
#include "connection/ui_network_button.h"
#include "core/app_services.h"
#include "core/discovery.h"
#include "core/game_object.h"
#include "core/log.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/animator.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "core/ui/theme.h"

namespace tiltaim {
namespace {

// Empty while there is no discovery or it has no table yet. Callers hold the returned reference in
// a local for as long as they use the raw pointer taken from it.
Ref<const AnnouncementTable> received_table() {
  Discovery* discovery = PersonalNetworkManager::state().discovery;
  return discovery ? discovery->table() : Ref<const AnnouncementTable>();
}

// One log line per rebuild, so a test (or a person reading the log) sees what the list shows.
void log_list(const std::vector<std::string>& labels) {
  std::string line = "server list: " + std::to_string(labels.size()) +
                     (labels.size() == 1 ? " entry" : " entries");
  for (size_t i = 0; i < labels.size(); ++i) {
    line += i == 0 ? ": " : " | ";
    // Backslashes are doubled so that a name containing the two characters \n stays distinct from
    // a real line break.
    for (char c : labels[i]) {
      if (c == '\n')
        line += "\\n";
      else if (c == '\\')
        line += "\\\\";
      else
        line += c;
    }
  }
  log_info(line);
}

}  // namespace

void UINetworkScrollView::on_update() {
  // Runs before the list is refreshed, so the button follows the entries left by the previous
  // frame.
  show_connect_button();
  // The table is resolved once per frame and handed down: each lookup is a virtual call and a
  // checked-reference copy.
  const Ref<const AnnouncementTable> table = received_table();
  const AnnouncementTable* heard = table.get();
  if (!heard) {
    CurrentTutorialState(TutorialState::LookingForServer);
    return;
  }
  if (PersonalNetworkManager::state(game_object().runtime()).ServerDesign)
    server_update(*heard);
  else
    client_update(*heard);
}

void UINetworkScrollView::show_connect_button() {
  Image* look = _connectButtonImage.get();
  if (!look) return;
  // Must be taken before the first write below, or the inactive colour could be remembered as the
  // active one.
  if (!connect_active_colour_) connect_active_colour_ = look->colour;
  const GameObject* content = _scrollViewContent.get();
  const bool active = content && content->child_count() > 0;
  const Colour shown = active ? *connect_active_colour_ : theme::kPanelRaised;
  // Written only when it changes, so an unchanged button is not drawn again.
  if (look->colour == shown) return;
  look->colour = shown;
  if (Text* caption = _connectButtonCaption.get())
    caption->colour = active ? theme::kText : theme::kTextMuted;
}

// Unlike the per-frame update, this leaves the guide's state alone when there is no table.
void UINetworkScrollView::ServerUpdate() {
  const Ref<const AnnouncementTable> table = received_table();
  if (const AnnouncementTable* heard = table.get()) server_update(*heard);
}

void UINetworkScrollView::ClientUpdate() {
  const Ref<const AnnouncementTable> table = received_table();
  if (const AnnouncementTable* heard = table.get()) client_update(*heard);
}

void UINetworkScrollView::RefreshNetworkList() {
  const Ref<const AnnouncementTable> table = received_table();
  if (const AnnouncementTable* heard = table.get()) refresh_list(*heard);
}

void UINetworkScrollView::server_update(const AnnouncementTable& table) {
  const NetworkLayer* network = platform().network;
  if (network) {
    // An occupied slot outranks the table: the guide says Connected whether or not anything is
    // heard.
    const auto& slots = network->connection_slots();
    if (std::any_of(slots.begin(), slots.end(),
                    [](const auto& slot) { return slot.has_value(); })) {
      CurrentTutorialState(TutorialState::Connected);
      return;
    }
  }
  set_state_without_connection(!table.empty());
}

void UINetworkScrollView::client_update(const AnnouncementTable& table) {
  refresh_list(table);
  // Comes before the state is chosen, so the guide reports the layer as the turn has just left it.
  if (turn_)
    if (NetworkLayer* layer = platform().network) follow_turn(*layer, &table);
  const NetworkLayer* network = platform().network;
  if (network && network->active()) {
    const std::string& code = network->pairing_code();
    if (code.empty()) {
      CurrentTutorialState(TutorialState::ConnectionInProgress);
      return;
    }
    // Grouped as the desktop's dialog shows it ("123 456"); rewritten only when it changes, so
    // a drawing cache stays valid.
    const std::string shown = "Waiting for the desktop to accept\nCode " + code.substr(0, 3) + " " +
                              code.substr(3) + ": check that the desktop shows the same";
    if (Text* text = _pairingCodeText.get(); text && text->text != shown) text->text = shown;
    CurrentTutorialState(TutorialState::WaitingForAccept);
    return;
  }
  set_state_without_connection(!table.empty());
}

void UINetworkScrollView::set_state_without_connection(bool heard_any) {
  if (heard_any) {
    CurrentTutorialState(TutorialState::ServerFound);
    return;
  }
  // Asked only when nothing was heard; without app services the answer counts as no network.
  const AppServices* app = platform().app;
  CurrentTutorialState(app && app->local_network_reachable() ? TutorialState::LookingForServer
                                                             : TutorialState::NoNetwork);
}

void UINetworkScrollView::refresh_list(const AnnouncementTable& table) {
  GameObject* content = _scrollViewContent.get();
  if (!content) return;
  // The revision catches changed contents and also a replaced table, since revisions never repeat
  // across tables. The count catches children added or removed by other code.
  if (table.revision() == shown_revision_ && table.size() == content->child_count()) return;
  shown_revision_ = table.revision();
  Runtime& runtime = game_object().runtime();
  // Presses are carried over by an entry's first address. If another address leads the desktop's
  // entry after the rebuild, the new entry starts unpressed.
  std::set<std::string> pressed;
  // Detached first, so the list reads as empty at once; destruction waits for the frame's end.
  while (content->child_count() > 0) {
    GameObject& entry = content->child(content->child_count() - 1);
    const auto* old = entry.get_component_in_children<UINetworkButton>(IncludeInactive::Yes);
    if (old && old->Pressed()) pressed.insert(old->ServerIp());
    entry.set_active(false);
    entry.set_parent(nullptr);
    runtime.destroy(entry);
  }
  std::vector<std::string> labels;
  for (const ReceivedAnnouncement& announcement : table.entries()) {
    GameObject& copy = _singletonButtonList.instantiate(runtime, content);
    auto* button = copy.get_component_in_children<UINetworkButton>(IncludeInactive::Yes);
    // Such a copy remains a child of the list, so it still counts in the comparison that decides
    // on the next rebuild.
    if (!button) continue;
    button->_browser = Ref<UINetworkScrollView>(this);
    // Writes the label, so it has to precede the reading of the label for the log.
    button->ConnectionToken({announcement.address, announcement});
    if (pressed.contains(announcement.address)) button->ShowPressed();
    const Text* label = button->_text.get();
    labels.push_back(label ? label->text : std::string());
  }
  log_list(labels);
}

void UINetworkScrollView::ButtonConnectToSelected() {
  GameObject* content = _scrollViewContent.get();
  if (!content || content->child_count() == 0) {
    if (Animator* animator = _tutorialAnimator.get()) animator->set_trigger("Tuto");
    return;
  }
  auto* first = content->child(0).get_component_in_children<UINetworkButton>(IncludeInactive::Yes);
  if (first) first->ButtonConnect();
}

void UINetworkScrollView::ConnectInTurn(const ReceivedAnnouncement& entry) {
  NetworkLayer* network = platform().network;
  if (!network || network->active()) {
    // Says why (no layer) or is ignored (active), as a plain connect is.
    PersonalNetworkManager::Connect(entry.address);
    return;
  }
  // Everything is copied out of the entry, because the button that owns it may be destroyed by a
  // rebuild while the turn is still running.
  Turn turn;
  turn.fingerprint = entry.identity_fingerprint;
  turn.name = UINetworkButton::ShownName(UINetworkButton::BytesToString(entry.data));
  turn.as_pressed = {entry.address};
  turn.as_pressed.insert(turn.as_pressed.end(), entry.other_addresses.begin(),
                         entry.other_addresses.end());
  // Replaces any earlier turn along with its tried set, so a new press gets the full number of
  // attempts again.
  turn_ = std::move(turn);
  try_in_turn(entry.address);
}

void UINetworkScrollView::try_in_turn(const std::string& address) {
  // Marked before connecting, so an address whose start fails at once is not picked again by this
  // turn.
  turn_->tried.insert(address);
  turn_->address = address;
  if (turn_->tried.size() > 1)
    log_info("server list: trying \"" + turn_->name + "\" at " + address + " (address " +
             std::to_string(turn_->tried.size()) + " of those announcing its key)");
  // A start that fails at once says why and leaves the layer inactive: the next frame moves on.
  PersonalNetworkManager::Connect(address);
}

// Needs a running turn. An active layer without an identity means wait, and a matching key ends
// the turn. A wrong key or an inactive layer falls through to the choice of the next address.
void UINetworkScrollView::follow_turn(NetworkLayer& network, const AnnouncementTable* table) {
  if (network.active()) {
    const auto& identity = network.server_identity();
    if (!identity) return;  // still connecting
    if (identity->fingerprint == turn_->fingerprint) {
      turn_.reset();  // this address holds the key: the connection goes on by itself
      return;
    }
    log_warning("server list: the desktop at " + turn_->address + " announced the key of \"" +
                turn_->name + "\" but proved another; not connecting to it");
    // Stopped before the next address is tried, since a connect is ignored while the layer is
    // active.
    network.stop_client();
  }
  // Checked only after an attempt has ended, so the eighth address still gets its full attempt
  // before the turn gives up.
  if (turn_->tried.size() >= kMostAddressesTried) {
    log_warning("server list: " + std::to_string(turn_->tried.size()) + " addresses announcing \"" +
                turn_->name + "\" were tried and none proved its key; press it again to go on");
    turn_.reset();
    return;
  }
  // The table's list first (it follows the desktop as it is heard now), then the one pressed.
  std::vector<std::string> candidates;
  if (const ReceivedAnnouncement* entry =
          table ? table->find_paired(turn_->fingerprint) : nullptr) {
    candidates.push_back(entry->address);
    candidates.insert(candidates.end(), entry->other_addresses.begin(),
                      entry->other_addresses.end());
  }
  // Duplicates do no harm, as tried addresses are skipped. If A and B were pressed, A failed and
  // the table now lists A and C, the candidates are A, C, A, B: C is tried next, then B.
  candidates.insert(candidates.end(), turn_->as_pressed.begin(), turn_->as_pressed.end());
  for (const std::string& address : candidates) {
    if (turn_->tried.contains(address)) continue;
    try_in_turn(address);
    // One attempt per call; its outcome is judged in a later frame.
    return;
  }
  log_info("server list: no other address announces the key of \"" + turn_->name +
           "\"; press it again to retry");
  turn_.reset();
}

void UINetworkScrollView::CurrentTutorialState(TutorialState state) {
  // The update sets a state every frame; this return keeps panels and log untouched until it
  // really changes.
  if (state == _currentTutorialState) return;
  _currentTutorialState = state;
  // Must stay in the enum's declaration order, because the state's value is the index. ServerFound
  // is 2 and picks the third panel; None is 6, past the end of the six, and shows nothing.
  const Ref<GameObject>* panels[] = {
      &_tutorialPanelNoNetwork,   &_tutorialPanelLookingForServer,
      &_tutorialPanelServerFound, &_tutorialPanelConnectionInProgress,
      &_tutorialPanelConnected,   &_tutorialPanelWaitingForAccept};
  for (const Ref<GameObject>* panel : panels)
    if (GameObject* o = panel->get()) o->set_active(false);
  const auto index = static_cast<size_t>(state);
  if (index < std::size(panels))
    if (GameObject* o = panels[index]->get()) o->set_active(true);
  log_info("guide: " + std::string(tutorial_state_name(state)));
}

}  // namespace tiltaim
