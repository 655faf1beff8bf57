# A container image of the Vellumark command line, for large batches run by a job runner (see
# "Beyond one machine" in the README):
#
#   docker build -f Containerfile -t vellumark .        (or: podman build -t vellumark .)
#   docker run --rm -v "$PWD:/data" vellumark stamp --stamps /data/stamps.json \
#       --out-dir /data/out /data/in/*.pdf
#
# The build stage installs what the build needs with scripts/setup, the repository's one list
# of packages, and builds the Debian package; the run stage installs that package, whose
# dependencies apt resolves from the binaries' own (dpkg-shlibdeps). No package is named here.

FROM debian:bookworm AS build
WORKDIR /src
COPY . .
RUN rm -rf build lib/libpdfium.so lib/.pdfium-build ui/node_modules pdfium/node_modules \
 && scripts/setup \
 && cmake -S . -B build -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_BUILD_BENCH=OFF \
 && cmake --build build -j"$(nproc)" \
 && cmake --build build --target package

FROM debian:bookworm-slim
COPY --from=build /src/build/vellumark_*.deb /tmp/
RUN apt-get update \
 && apt-get install -y --no-install-recommends /tmp/vellumark_*.deb \
 && rm -rf /var/lib/apt/lists/* /tmp/vellumark_*.deb \
 && useradd --create-home --uid 1000 vellumark
USER vellumark
WORKDIR /home/vellumark
ENTRYPOINT ["vellumark"]
CMD ["--help"]
