#!/usr/bin/env python3
"""The layering check passes on the tree and fails on copies of it with one planted fault each:
check_layers_test.py REPOSITORY_ROOT"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers")


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        for part in ("src", "include"):
            shutil.copytree(os.path.join(ROOT, part), os.path.join(self.root, part))

    def tearDown(self):
        self.folder.cleanup()

    def append(self, relative, text):
        with open(os.path.join(self.root, relative), "a", encoding="utf-8") as file:
            file.write(text)

    def replace(self, relative, old, new):
        path = os.path.join(self.root, relative)
        with open(path, encoding="utf-8") as file:
            text = file.read()
        self.assertIn(old, text)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text.replace(old, new, 1))

    def assertFailsWith(self, *fragments):
        result = run_check(self.root)
        self.assertNotEqual(result.returncode, 0, result.stdout)
        for fragment in fragments:
            self.assertIn(fragment, result.stderr)

    def test_tree_as_it_is_passes_and_prints_the_graph(self):
        result = run_check(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("platform/ado: platform/system, platform/vb", result.stdout)
        self.assertIn("none upward, none circular", result.stdout)

    def test_upward_include_fails(self):
        self.append("src/foundation/cipher.cpp", '#include "catalogue/command_translator.h"\n')
        self.assertFailsWith("src/foundation/cipher.cpp", "upward include, foundation (rank 6) -> catalogue")

    def test_include_between_modules_of_one_rank_fails(self):
        self.append("src/platform/zip/zip_control.cpp", '#include "platform/ui/form.h"\n')
        self.assertFailsWith("same-rank include, platform/zip (rank 2) -> platform/ui")

    def test_circle_fails(self):
        self.append("src/platform/ado/connection.cpp", '#include "platform/sqlite/embedded_provider.h"\n')
        self.assertFailsWith("circular includes: platform/ado -> platform/sqlite -> platform/ado")

    def test_public_header_counts_as_its_module(self):
        self.append("src/foundation/cipher.cpp", '#include "qvlink/qv_connection.h"\n')
        self.assertFailsWith("upward include, foundation (rank 6) -> service")

    def test_deps_missing_an_included_module_fails(self):
        self.replace("src/platform/odbc/CMakeLists.txt", "qv_platform_ado ", "")
        self.assertFailsWith("src/platform/odbc/CMakeLists.txt: DEPS lacks qv_platform_ado")

    def test_deps_naming_a_module_not_included_fails(self):
        self.replace("src/platform/odbc/CMakeLists.txt", "DEPS ", "DEPS qv_platform_zip ")
        self.assertFailsWith("DEPS names qv_platform_zip, which its code does not include")

    def test_folder_without_a_rank_fails(self):
        os.makedirs(os.path.join(self.root, "src", "reports"))
        self.append("src/reports/report.cpp", '#include "foundation/logs.h"\n')
        self.assertFailsWith("src/reports: a module that has no rank")


if __name__ == "__main__":
    unittest.main()
