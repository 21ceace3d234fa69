// Under the sanitizers only. libwebsockets 4.1 keeps its server's TLS context, and the
// certificates and keys that hang from it, when a context that carried a WebSocket over TLS is
// destroyed on a libuv loop it did not make (seen with a full unwind: every such block is
// allocated under lws_create_vhost). OpenSSL is built without frame pointers, so the sanitizer's
// usual fast unwind stops inside it and only the library's name can pick those blocks out; the
// certificate code of our own that these tests also run leaks nothing (checked with a full
// unwind and no suppression).

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libcrypto.so.3\nleak:libssl.so.3\n";
}
