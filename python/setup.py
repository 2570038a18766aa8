"""Builds korvane_date._native with CMake, from the repository this folder is
in, with the library linked in: the wheel holds one extension file and needs
nothing installed beside it."""
import os
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))


def _check_tools():
    """What the extension's build needs and this machine lacks, named by
    Debian's package, before CMake would say it at length."""
    missing = []
    if shutil.which("cmake") is None:
        missing.append(("cmake", "cmake"))
    if shutil.which("g++") is None and shutil.which("c++") is None:
        missing.append(("a C++ compiler", "g++"))
    if not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")):
        missing.append(("CPython's headers (Python.h) for " + sys.executable, "python3-dev"))
    if missing:
        raise SystemExit("korvane_date's build needs " + "; ".join(
            "%s: Debian's %s" % pair for pair in missing) + " (apt-get install " +
            " ".join(package for _, package in missing) + ")")


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        _check_tools()
        root = os.path.dirname(HERE)
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        package = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        subprocess.run(["cmake", "-S", root, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DKORVANE_DATE_BUILD_PYTHON=ON", "-DKORVANE_DATE_BUILD_TESTS=OFF",
                        "-DKORVANE_DATE_BUILD_TOOLS=OFF", "-DKORVANE_DATE_BUILD_CONSOLE_STUB=OFF",
                        "-DKORVANE_DATE_INSTALL=OFF", "-DPython3_EXECUTABLE=" + sys.executable,
                        "-DKORVANE_DATE_PYTHON_OUTPUT=" + package], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "korvane_date_native"], check=True)


setup(ext_modules=[Extension("korvane_date._native", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
