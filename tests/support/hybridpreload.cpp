// Loaded into ircd-hybrid with LD_PRELOAD by IrcTestServer. The Debian build of ircd-hybrid has
// the folder of its modules and the resolver configuration compiled in; here it is unpacked
// elsewhere and must never ask the network's DNS server. This library moves those paths:
//
//   /usr/lib/ircd-hybrid/...  ->  $TESSARIN_HYBRID_ROOT/usr/lib/ircd-hybrid/...
//   /etc/resolv.conf          ->  $TESSARIN_RESOLV_CONF
//   the "domain" service      ->  port $TESSARIN_RESOLVER_PORT (the test's loopback resolver)
//
// Nothing else is touched, and nothing at all when the variables are not set.

#include <dirent.h>
#include <dlfcn.h>
#include <netdb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

const char *moved(const char *path, char *buffer, std::size_t size)
{
    static const char modules[] = "/usr/lib/ircd-hybrid/";
    if (!path)
        return path;
    const char *resolvConf = std::getenv("TESSARIN_RESOLV_CONF");
    if (resolvConf && std::strcmp(path, "/etc/resolv.conf") == 0)
        return resolvConf;
    const char *root = std::getenv("TESSARIN_HYBRID_ROOT");
    if (root && std::strncmp(path, modules, sizeof modules - 1) == 0) {
        const int length = std::snprintf(buffer, size, "%s%s", root, path);
        if (length > 0 && std::size_t(length) < size)
            return buffer;
    }
    return path;
}

constexpr std::size_t PathMax = 4096;

} // namespace

extern "C" {

FILE *fopen(const char *path, const char *mode)
{
    static const auto real = next<FILE *(*)(const char *, const char *)>("fopen");
    char buffer[PathMax];
    return real(moved(path, buffer, sizeof buffer), mode);
}

FILE *fopen64(const char *path, const char *mode)
{
    static const auto real = next<FILE *(*)(const char *, const char *)>("fopen64");
    char buffer[PathMax];
    return real(moved(path, buffer, sizeof buffer), mode);
}

DIR *opendir(const char *path)
{
    static const auto real = next<DIR *(*)(const char *)>("opendir");
    char buffer[PathMax];
    return real(moved(path, buffer, sizeof buffer));
}

void *dlopen(const char *path, int flags)
{
    static const auto real = next<void *(*)(const char *, int)>("dlopen");
    char buffer[PathMax];
    return real(moved(path, buffer, sizeof buffer), flags);
}

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **result)
{
    static const auto real = next<int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **)>("getaddrinfo");
    const char *resolverPort = std::getenv("TESSARIN_RESOLVER_PORT");
    if (resolverPort && service && std::strcmp(service, "domain") == 0)
        service = resolverPort;
    return real(node, service, hints, result);
}

} // extern "C"
