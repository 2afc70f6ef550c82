# Sourced by the web benchmarks: sets page_dir to the built page, build-web/ or
# $KORVALIDY_WEB_DIR, or with "bench" to the speed benchmark's build of it (the same page with
# its counters), build-web-bench/ or $KORVALIDY_WEB_BENCH_DIR; and stops when there is none;
# reads the one option of those that measure for a while. Never builds it from here: two runs of
# web.sh at once can leave build-web/ with a .js and a .wasm that do not belong together.
#   require_page NAME [bench]
require_page() {
    if [ "${2:-}" = bench ]; then
        page_dir="${KORVALIDY_WEB_BENCH_DIR:-$root/build-web-bench}"
    else
        page_dir="${KORVALIDY_WEB_DIR:-$root/build-web}"
    fi
    if [ ! -f "$page_dir/korvalidy.wasm" ]; then
        echo "$1: no built page in $page_dir: run ./web.sh first" >&2
        exit 1
    fi
}

# Sets seconds from the only option, --seconds N (default 10); anything else stops NAME.
#   read_seconds_option NAME "$@"
read_seconds_option() {
    local name="$1"
    shift
    seconds=10
    while [ "$#" -gt 0 ]; do
        case "$1" in
            --seconds) seconds="$2"; shift 2 ;;
            *) echo "$name: unknown option $1" >&2; exit 2 ;;
        esac
    done
}
