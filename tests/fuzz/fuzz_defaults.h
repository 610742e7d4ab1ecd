// A target's own default for libFuzzer's -max_len. LLVMFuzzerInitialize runs
// before libFuzzer reads its flags, so the flag added here counts as given on
// the command line; one given there wins. Children of -jobs and -fork get the
// parent's flags, and so the same cap.
#pragma once
#include <cstring>
#include <vector>

namespace fuzz_defaults {

inline void MaxLen(int* argc, char*** argv, const char* flag) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(const_cast<char*>(flag));
    args.push_back(nullptr);
    *argv = args.data();
    ++*argc;
}

}  // namespace fuzz_defaults
