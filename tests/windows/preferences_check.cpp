// Runs under Wine (or on Windows): the preference store's Windows side. Saves replace an
// existing file and read back, a save in progress holds off a second saver, the default file
// sits under %APPDATA%\tiltaim, and the identity key file is made with an access list that
// grants its owner alone, which a later load checks. Exit code 0 when every check holds.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "check_support.h"
#include "platform/prefs/default_preferences_path.h"
#include "platform/prefs/file_preferences.h"
#include "platform/prefs/identity_key_file.h"
#include "platform/prefs/preference_file_io.h"
#include "platform/prefs/windows_file_security.h"
#include "platform/sodium/sodium_crypto.h"

using namespace tiltaim;
using checks::check;

namespace {

// Prints the reason and returns null when the store cannot be opened, so a caller tests the
// pointer before using it.
std::unique_ptr<FilePreferences> open_store(const std::filesystem::path& path) {
  FilePreferencesConfig config;
  config.path = path;
  Result<std::unique_ptr<FilePreferences>> opened = FilePreferences::open(config);
  if (!opened) {
    std::printf("  %s\n", opened.error().message.c_str());
    return nullptr;
  }
  return std::move(*opened);
}

// Three stores are opened on one path in turn. The inner blocks end each store before the next one
// opens, so the values read back come from the file and not from memory.
void saves_replace_the_file(const checks::ScratchFolder& folder) {
  // A folder named in more than ASCII, as a user profile often is (C:\Users\Zoë\AppData).
  const auto path = folder.path() / u8"Zoë" / "desktop.prefs";
  {
    auto store = open_store(path);
    check(store != nullptr, "a missing preference file opens with defaults");
    if (!store) return;
    store->set_int("volume", 3);
    store->flush();
    check(store->saves() == 1 && std::filesystem::exists(path),
          "the first save makes the file and its missing folder");
  }
  {
    auto store = open_store(path);
    check(store && store->get_int("volume", 0) == 3, "a saved value reads back");
    if (!store) return;
    // Two changes and one flush must count as a single save; the count belongs to this store and
    // leaves out the save made by the one before.
    store->set_int("volume", 7);
    store->set_string("name", "Zoë's desk");
    store->flush();
    check(store->saves() == 1 && !store->dirty(), "a save over an existing file succeeds");
  }
  auto store = open_store(path);
  check(store && store->get_int("volume", 0) == 7 && store->get_string("name", "") == "Zoë's desk",
        "the values saved over the old file read back");
  check(!std::filesystem::exists(temporary_path_for(path)), "no temporary file is left behind");
}

void a_save_in_progress_holds_off_another(const checks::ScratchFolder& folder) {
  const auto path = folder / "busy.prefs";
  // Another saver's temporary file, open without sharing as a save keeps it.
  HANDLE other = CreateFileW(temporary_path_for(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const auto failure = write_preference_file(path, "x = 1\n");
  check(failure && failure->step == WriteStep::Busy,
        "a save while another process saves the same file is Busy");
  // Closing ends the hold on the file but leaves it on disk, so the next save also has to cope
  // with a left-over temporary file.
  CloseHandle(other);
  check(!write_preference_file(path, "x = 1\n"), "once that save is done, the next one succeeds");
}

void a_corrupt_file_is_moved_aside(const checks::ScratchFolder& folder) {
  const auto path = folder / "corrupt.prefs";
  write_preference_file(path, "this is not a preference file\n");
  auto store = open_store(path);
  // Opening alone must do the move: nothing is set on the store, so no new file has taken the old
  // path.
  check(store && std::filesystem::exists(corrupt_path_for(path)) && !std::filesystem::exists(path),
        "a corrupt file is moved aside and defaults are used");
}

void the_default_file_is_under_app_data(const checks::ScratchFolder& folder) {
  // The change holds for the whole process and is not undone; the steps run after this one give
  // their paths explicitly.
  SetEnvironmentVariableW(L"APPDATA", folder.path().c_str());
  check(default_preferences_path("desktop") == folder.path() / "tiltaim" / "desktop.prefs",
        "the default file is %APPDATA%\\tiltaim\\desktop.prefs");
  SetEnvironmentVariableW(L"APPDATA", L"relative\\folder");
  const std::filesystem::path known = default_preferences_path("desktop");
  // The real folder differs from account to account, so only its shape is checked: an absolute
  // path ending in tiltaim\desktop.prefs.
  check(known.is_absolute() && known.filename() == "desktop.prefs" &&
            known.parent_path().filename() == "tiltaim",
        "without a usable APPDATA the roaming application-data folder is used (" + known.string() +
            ")");
  check(identity_key_path_for(folder / "desktop.prefs") == folder / "desktop.key",
        "the key file keeps the same name as on Linux, desktop.key");
}

struct FileAccessList {
  int rules = 0;
  int rules_for_user = 0;
  int rules_for_system = 0;  // what Wine adds to every file
  bool is_protected = false;
  std::string text;  // each rule's kind, account and rights, for a failure's line
};

// Reads the file's access list into plain counts. When the list cannot be read, or there is none
// (which Windows takes as full access for everyone), the result has 0 rules, and the checks that
// want exactly one for the owner fail.
FileAccessList access_list_of(const std::filesystem::path& path) {
  FileAccessList result;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // `dacl` points into `descriptor`, so it is not freed by itself, and the descriptor must stay
  // until the loop and the control flags are done.
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS ||
      !dacl)
    return result;
  std::vector<BYTE> user = current_user_sid();
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* rule = nullptr;
    GetAce(dacl, i, &rule);
    ++result.rules;
    const auto* header = static_cast<ACE_HEADER*>(rule);
    // Allowed and denied rules share one layout.
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(rule);
    char rights[16];
    std::snprintf(rights, sizeof rights, "%lx", static_cast<unsigned long>(allowed->Mask));
    result.text += " [type " + std::to_string(header->AceType) + " flags " +
                   std::to_string(header->AceFlags) + " " + sid_text(&allowed->SidStart) + " " +
                   rights + "]";
    // A denying rule is counted and printed but matched to no account: one beside the user's
    // allowing rule gives rules = 2 and rules_for_user = 1, which fails the exact count.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    // SidStart is the first part of an account identifier stored inside the rule itself, so its
    // address serves as the SID.
    if (EqualSid(&allowed->SidStart, user.data())) ++result.rules_for_user;
    if (IsWellKnownSid(&allowed->SidStart, WinLocalSystemSid)) ++result.rules_for_system;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  result.is_protected = (control & SE_DACL_PROTECTED) != 0;
  LocalFree(descriptor);
  return result;
}

// Adds a rule that lets Everyone read `path`, as a copy into a shared folder might.
bool let_everyone_read(const std::filesystem::path& path) {
  // Points into `descriptor`, which is therefore freed only after the new list has been built from
  // it.
  PACL old_dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &old_dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  EXPLICIT_ACCESS_W grant{};
  grant.grfAccessPermissions = GENERIC_READ;
  // Granting merges with the list passed in, so the owner's rule stays beside the new one.
  grant.grfAccessMode = GRANT_ACCESS;
  grant.grfInheritance = NO_INHERITANCE;
  grant.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  grant.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  wchar_t everyone[] = L"Everyone";
  grant.Trustee.ptstrName = everyone;
  PACL new_dacl = nullptr;
  // The && keeps the file's list untouched when the new one could not be built; `new_dacl` is then
  // still null, which LocalFree() accepts.
  bool ok = SetEntriesInAclW(1, &grant, old_dacl, &new_dacl) == ERROR_SUCCESS &&
            SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, new_dacl,
                                  nullptr) == ERROR_SUCCESS;
  LocalFree(new_dacl);
  LocalFree(descriptor);
  return ok;
}

// The steps build on each other: make the key, look at its list, load it again, then open it to
// Everyone and expect a refusal. The last part repeats the idea with a left-over temporary file.
void the_identity_key_is_the_owners_alone(const checks::ScratchFolder& folder,
                                          const Crypto& crypto) {
  const auto path = folder.path() / u8"Zoë" / "desktop.key";
  Result<LoadedIdentity> made = load_or_create_identity(path, crypto);
  check(made && made->created, "a first run makes the identity key file");
  if (!made) {
    std::printf("  %s\n", made.error().message.c_str());
    return;
  }
  const FileAccessList list = access_list_of(path);
  if (checks::under_wine()) {
    // SYSTEM's rule is taken out of the sum: owner and SYSTEM give 2 == 1 + 1, while a further
    // rule for Everyone gives 3 and fails.
    check(list.rules_for_user == 1 && list.rules == 1 + list.rules_for_system,
          "the key file's access list has one rule for its owner and none for others but the "
          "SYSTEM rule Wine gives every file:" +
              list.text);
    std::printf("skipped under Wine: the list inherits nothing (Wine keeps no such flag)\n");
  } else {
    check(list.rules == 1 && list.rules_for_user == 1,
          "the key file's access list has exactly one rule, for its owner:" + list.text);
    check(list.is_protected, "the key file's access list inherits nothing from its folder");
  }
  check(!readable_by_others(path), "the key file counts as private");
  Result<LoadedIdentity> again = load_or_create_identity(path, crypto);
  check(again && !again->created && again->keys.public_key == made->keys.public_key,
        "a later run reads the same identity back");

  check(let_everyone_read(path), "a rule for Everyone can be added (the check's own step)");
  Result<LoadedIdentity> exposed = load_or_create_identity(path, crypto);
  // error() is asked only after a failure; an unexpected success leaves the text empty and fails
  // the check below.
  const std::string message = exposed ? std::string() : exposed.error().message;
  std::printf("  %s\n", message.c_str());
  check(!exposed && message.find("can be read by other accounts") != std::string::npos &&
            message.find("icacls \"" + path.string() + "\" /inheritance:r") != std::string::npos,
        "a key file others can read is refused with the command that makes it private");

  // A temporary file left with an open list by a crashed run is made private before use.
  const auto key2 = folder / "laptop.key";
  write_preference_file(temporary_path_for(key2), "left over\n");
  // The order matters: the file must exist before its list can be changed, and must be open to
  // others before the next save finds it.
  let_everyone_read(temporary_path_for(key2));
  const auto failure = write_preference_file(key2, "secret\n", FileAccess::OwnerOnly);
  // Looked at on the finished file, because a list left open on the temporary one could follow it
  // to the final name.
  const auto exposed2 = readable_by_others(key2);
  check(!failure && !exposed2,
        "an owner-only file written over a left-over temporary file is private:" +
            access_list_of(key2).text + (exposed2 ? " " + *exposed2 : std::string()) +
            (failure ? " " + describe(*failure, key2) : std::string()));
}

}  // namespace

int main() {
  checks::ScratchFolder folder("prefs");
  saves_replace_the_file(folder);
  a_save_in_progress_holds_off_another(folder);
  a_corrupt_file_is_moved_aside(folder);
  the_default_file_is_under_app_data(folder);
  Result<SodiumCrypto> crypto = SodiumCrypto::create();
  check(bool(crypto), "libsodium starts");
  // Without libsodium the identity checks are skipped, but the failed check above already makes
  // the exit code 1.
  if (crypto) the_identity_key_is_the_owners_alone(folder, *crypto);
  return checks::result();
}
