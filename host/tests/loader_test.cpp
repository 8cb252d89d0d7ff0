// Module loading by name: from DWRIGHT_MODULE_PATH first, else next to the asking library, else
// in the installed module folder below it, and clear errors for missing modules and symbols.
#include "dwhost/loader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dwtesting/scoped_env.h"

namespace {

using dwtesting::ScopedEnv;

// Loads small test modules by name and asks each one, through an exported function, which copy it
// is, so a test can tell which folder won. Tests that search set or unset DWRIGHT_MODULE_PATH
// first, because it changes the order. The modules must already be built into their folders, with
// copies that answer "next", "path" and "installed". A module without the function gives an empty
// string here, so the comparison fails instead of a null pointer being called.
std::string Where(const dwhost::Module& m) {
  auto fn = reinterpret_cast<const char* (*)()>(m.Symbol("dwtestModuleWhere"));
  return fn ? fn() : "";
}

// Only its address matters: it lies in the test program, so the folder found for it is the
// program's own.
void AnchorOfThisProgram() {}

TEST(Loader, FileNames) {
  // A bare name, a .DLL name and a .so name all lead to the same file.
  EXPECT_EQ(dwhost::ModuleFileName("KX710032"), "KX710032.so");
  EXPECT_EQ(dwhost::ModuleFileName("KX710032.DLL"), "KX710032.so");
  EXPECT_EQ(dwhost::ModuleFileName("KX710032.so"), "KX710032.so");
}

TEST(Loader, NextToTheLoadingLibrary) {
  ScopedEnv path("DWRIGHT_MODULE_PATH", std::nullopt);
  std::string error;
  auto m = dwhost::Module::Load("DWTESTMOD", &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(Where(*m), "next");
  auto answer = reinterpret_cast<int (*)(int)>(m->Symbol("dwtestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(20), 41);
  EXPECT_EQ(m->Symbol("noSuchSymbol"), nullptr);
  // No anchor was given, so the module is found beside the library that holds ModuleFileName,
  // whose address gives the expected folder.
  EXPECT_EQ(m->Path(),
            dwhost::LibraryFolderOf(reinterpret_cast<const void*>(&dwhost::ModuleFileName)) +
                "/DWTESTMOD.so");
}

TEST(Loader, ModulePathComesFirst) {
  // The first folder does not exist, so the search must go past it to the second.
  ScopedEnv path("DWRIGHT_MODULE_PATH", std::string("/nonexistent:") + DWTEST_MODPATH_DIR);
  std::string error;
  auto m = dwhost::Module::Load("DWTESTMOD.DLL", &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(Where(*m), "path");
  auto dirs = dwhost::ModuleSearchPath(nullptr);
  // Two entries come from the variable, and at least one default folder must follow them.
  ASSERT_GE(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], "/nonexistent");
  EXPECT_EQ(dirs[1], DWTEST_MODPATH_DIR);
}

TEST(Loader, AnchorNamesTheAskingLibrarysFolder) {
  ScopedEnv path("DWRIGHT_MODULE_PATH", std::nullopt);
  const void* anchor = reinterpret_cast<const void*>(&AnchorOfThisProgram);
  std::string programDir = dwhost::LibraryFolderOf(anchor);
  ASSERT_FALSE(programDir.empty());
  auto dirs = dwhost::ModuleSearchPath(anchor);
  ASSERT_FALSE(dirs.empty());
  EXPECT_EQ(dirs[0], programDir);
  // The test program lives in bin/, the module in lib/ beside libdwhost: still found.
  auto m = dwhost::Module::Load("DWTESTMOD", anchor);
  ASSERT_TRUE(m);
  EXPECT_EQ(Where(*m), "next");
}

TEST(Loader, InstalledModuleFolderIsSearchedAfterTheLibraryFolders) {
  ScopedEnv path("DWRIGHT_MODULE_PATH", std::nullopt);
  const void* anchor = reinterpret_cast<const void*>(&AnchorOfThisProgram);
  const std::string programDir = dwhost::LibraryFolderOf(anchor);
  const std::string libDir =
      dwhost::LibraryFolderOf(reinterpret_cast<const void*>(&dwhost::ModuleFileName));
  // Were the two folders the same, the four entries expected below could not show their order.
  ASSERT_NE(programDir, libDir);
  // Both library folders come before either "discwright" folder, so a module beside a library wins
  // over an installed one.
  EXPECT_EQ(dwhost::ModuleSearchPath(anchor),
            (std::vector<std::string>{programDir, libDir, programDir + "/discwright",
                                      libDir + "/discwright"}));
  // A module that is only in lib/discwright, as after installation.
  std::string error;
  auto m = dwhost::Module::Load("DWTESTINST", anchor, &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(Where(*m), "installed");
  // This is the last of the four places, reached only after the other three.
  EXPECT_EQ(m->Path(), libDir + "/discwright/DWTESTINST.so");
}

TEST(Loader, MissingModuleSaysWhereItLooked) {
  ScopedEnv path("DWRIGHT_MODULE_PATH", DWTEST_MODPATH_DIR);
  std::string error;
  EXPECT_FALSE(dwhost::Module::Load("KX799999", &error));
  EXPECT_NE(error.find("KX799999.so"), std::string::npos) << error;
  EXPECT_NE(error.find(DWTEST_MODPATH_DIR), std::string::npos) << error;
  EXPECT_FALSE(dwhost::Module::Load("", &error));
  // A module of this file name exists in the search folder, so a failure shows that an explicit
  // path is not cut down to its name and searched for.
  EXPECT_FALSE(dwhost::Module::Load("/nonexistent/DWTESTMOD.so", &error));
}

}  // namespace
