#include "platform/prefs/windows_file_security.h"

#include <aclapi.h>
#include <sddl.h>

#include "platform/windows/wide_text.h"

namespace tiltaim {
namespace {

// What lets a reader see the contents, at once or after changing the list or taking the file.
constexpr ACCESS_MASK kReveals =
    FILE_READ_DATA | GENERIC_READ | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;

// The accounts that may read any file whatever its list says (the backup privilege, taking
// ownership), as root may on POSIX: a grant to them reveals nothing more.
bool can_read_anyway(PSID sid) {
  return IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

// "DOMAIN\name", else the SID's text.
std::string account_name(PSID sid) {
  wchar_t name[256];
  wchar_t domain[256];
  DWORD name_length = 256;
  DWORD domain_length = 256;
  SID_NAME_USE use;
  if (LookupAccountSidW(nullptr, sid, name, &name_length, domain, &domain_length, &use)) {
    const std::string account = utf8_from_wide({name, name_length});
    return domain_length > 0 ? utf8_from_wide({domain, domain_length}) + "\\" + account : account;
  }
  return sid_text(sid);
}

}  // namespace

std::vector<BYTE> current_user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::vector<BYTE> sid;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const BYTE* bytes = static_cast<const BYTE*>(user);
    sid.assign(bytes, bytes + GetLengthSid(user));
  }
  CloseHandle(token);
  return sid;
}

std::string sid_text(PSID sid) {
  wchar_t* text = nullptr;
  if (!IsValidSid(sid) || !ConvertSidToStringSidW(sid, &text)) return {};
  std::string result = utf8_from_wide(text);
  LocalFree(text);
  return result;
}

std::unique_ptr<OwnerOnlySecurity> OwnerOnlySecurity::for_current_user() {
  std::unique_ptr<OwnerOnlySecurity> made(new OwnerOnlySecurity);
  made->user_sid_ = current_user_sid();
  if (made->user_sid_.empty()) return nullptr;
  const PSID sid = made->user_sid_.data();
  made->acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
  // No inheritance flags on the rule: a file has no children to pass it to.
  if (!InitializeAcl(made->dacl(), static_cast<DWORD>(made->acl_.size()), ACL_REVISION) ||
      !AddAccessAllowedAce(made->dacl(), ACL_REVISION, FILE_ALL_ACCESS, sid) ||
      !InitializeSecurityDescriptor(&made->descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&made->descriptor_, TRUE, made->dacl(), FALSE) ||
      !SetSecurityDescriptorControl(&made->descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return nullptr;
  made->attributes_.nLength = sizeof made->attributes_;
  made->attributes_.lpSecurityDescriptor = &made->descriptor_;
  made->attributes_.bInheritHandle = FALSE;
  return made;
}

std::optional<std::string> windows_readable_by_others(const std::filesystem::path& path) {
  const std::vector<BYTE> user = current_user_sid();
  if (user.empty()) return std::nullopt;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                            &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return std::nullopt;
  const auto private_to_user = [&](PSID sid) {
    return EqualSid(sid, const_cast<BYTE*>(user.data())) || can_read_anyway(sid);
  };
  std::vector<std::string> readers;
  std::vector<std::string> sids;  // of readers, for the command that removes their rules
  const auto add_reader = [&](PSID sid) {
    const std::string name = account_name(sid);
    for (const std::string& known : readers)
      if (known == name) return;
    readers.push_back(name);
    sids.push_back(sid_text(sid));
  };
  bool everyone = dacl == nullptr;  // a missing list grants every access to everyone
  bool unread_rules = false;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* rule = nullptr;
    if (!GetAce(dacl, i, &rule)) continue;
    const ACE_HEADER& header = *static_cast<ACE_HEADER*>(rule);
    // A rule only for what a folder would pass on does not apply to the file itself.
    if (header.AceFlags & INHERIT_ONLY_ACE) continue;
    if (header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(rule);
      const PSID sid = &allowed->SidStart;
      if ((allowed->Mask & kReveals) != 0 && !private_to_user(sid)) add_reader(sid);
    } else if (header.AceType == ACCESS_ALLOWED_COMPOUND_ACE_TYPE ||
               header.AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
               header.AceType == ACCESS_ALLOWED_CALLBACK_ACE_TYPE ||
               header.AceType == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE) {
      unread_rules = true;
    }
  }
  // The owner may always change the list, so another owner is one more reader.
  const bool foreign_owner = owner != nullptr && !private_to_user(owner);
  const std::string owner_name = foreign_owner ? account_name(owner) : std::string();
  LocalFree(descriptor);
  if (!everyone && !unread_rules && readers.empty() && !foreign_owner) return std::nullopt;

  std::string who;
  if (everyone) who = "every account: it has no access list";
  for (const std::string& reader : readers) who += (who.empty() ? "" : ", ") + reader;
  if (unread_rules) who += std::string(who.empty() ? "" : ", ") + "conditional access rules";
  const std::string quoted = "\"" + path.string() + "\"";
  std::string fix = "icacls " + quoted + " /inheritance:r /grant:r *" +
                    sid_text(const_cast<BYTE*>(user.data())) + ":F";
  for (const std::string& sid : sids) fix += " /remove *" + sid;
  std::string text = "can be read by other accounts (" +
                     (who.empty() ? std::string("its owner, ") + owner_name : who) +
                     "); make it private with: " + fix;
  if (foreign_owner) text += " and take it as yours with: takeown /f " + quoted;
  return text;
}

}  // namespace tiltaim
