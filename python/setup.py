"""Builds the extension through the project's CMake (the folder above this one) and puts the
package CMake gathers, the extension, the host core, the float channel library and the module
folder, where setuptools makes the wheel from.

    pip install --no-build-isolation .        (in a venv made with --system-site-packages)
    python3 -m build --no-isolation --wheel

CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default 4)."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
PROJECT = HERE.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(PROJECT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython_EXECUTABLE={sys.executable}", "-DENVELOPE_BUILD_PYTHON=ON",
            "-DENVELOPE_BUILD_TESTS=OFF", "-DENVELOPE_BUILD_FUZZ=OFF", "-DENVELOPE_BUILD_BENCH=OFF",
        ]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "--build", str(build), "--target", "envelope_python", "-j", jobs], check=True)
        package = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        shutil.copytree(build / "python" / "envelope", package, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("__pycache__"))


setup(ext_modules=[CMakeExtension("envelope._envelope")], cmdclass={"build_ext": CMakeBuild})
