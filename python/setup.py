"""Builds korvane_date._native with CMake, from the repository this folder is
in, with the library linked in: the wheel holds one extension file and needs
nothing installed beside it."""
import os
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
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
