"""Starts a print server of the run's own: a scratch folder in /tmp (its
socket path must stay short), browsing off, one queue "qvjobs" from a small
PPD whose back end copies each job to a file in the folder's "out". Writes
queue.txt in the run's folder: the server's socket, the job folder and the
server's process id. The server stops after two minutes whatever happens,
or when the script ends it, and its folder goes with it."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

CUPSD = "/usr/sbin/cupsd"
LPADMIN = "/usr/sbin/lpadmin"
LPSTAT = "/usr/bin/lpstat"

BACKEND = """#!/bin/sh
if [ $# -eq 0 ]; then echo 'file qvjobs "Unknown" "Job files"'; exit 0; fi
dir=${DEVICE_URI#qvjobs:}
if [ -n "$6" ]; then cat "$6" > "$dir/.job-$1"; else cat > "$dir/.job-$1"; fi
chmod 644 "$dir/.job-$1" && mv "$dir/.job-$1" "$dir/job-$1.pdf"
"""

PPD = """*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QVJOBS.PPD"
*Manufacturer: "Test"
*Product: "(Test)"
*ModelName: "Job Files"
*ShortNickName: "Job Files"
*NickName: "Job Files"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea Letter/US Letter: "18 36 594 756"
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
"""


def write(path, text, mode=0o644):
    with open(path, "w") as handle:
        handle.write(text)
    os.chmod(path, mode)


def main():
    for tool in (CUPSD, LPADMIN, LPSTAT):
        if not os.access(tool, os.X_OK):
            sys.exit("prepare: %s is missing (tools/install-deps.sh installs it)" % tool)
    folder = tempfile.mkdtemp(prefix="qv-queue-", dir="/tmp")
    os.chmod(folder, 0o755)
    for sub in ("root", "spool", "cache", "state", "log", "bin", "bin/backend", "bin/filter",
                "bin/daemon", "out"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    os.chmod(os.path.join(folder, "out"), 0o777)
    write(os.path.join(folder, "bin/backend/qvjobs"), BACKEND, 0o755)
    daemons = "/usr/lib/cups/daemon"
    if os.path.isdir(daemons):
        for name in os.listdir(daemons):
            os.symlink(os.path.join(daemons, name), os.path.join(folder, "bin/daemon", name))
    write(os.path.join(folder, "cups-files.conf"),
          "".join("%s %s\n" % pair for pair in [
              ("ServerRoot", folder + "/root"), ("RequestRoot", folder + "/spool"),
              ("CacheDir", folder + "/cache"), ("StateDir", folder + "/state"),
              ("TempDir", folder + "/spool"), ("ServerBin", folder + "/bin"),
              ("DataDir", "/usr/share/cups"), ("AccessLog", folder + "/log/access_log"),
              ("ErrorLog", folder + "/log/error_log"), ("PageLog", folder + "/log/page_log"),
              ("User", "lp"), ("Group", "lp"), ("FileDevice", "No")]))
    socket = folder + "/cups.sock"
    write(os.path.join(folder, "root/cupsd.conf"),
          "Listen %s\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
          "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
          "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n" % socket)
    write(os.path.join(folder, "queue.ppd"), PPD)
    # The server in the foreground under a two-minute limit; the shell
    # around it removes the folder once it has stopped.
    pid_file = os.path.join(folder, "cupsd.pid")
    script = ('timeout 120 %s -f -c "$1/root/cupsd.conf" -s "$1/cups-files.conf" & '
              'echo $! > "$1/cupsd.pid"; wait; rm -rf "$1"' % CUPSD)
    subprocess.Popen(["/bin/sh", "-c", script, "sh", folder], stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                     start_new_session=True)
    for _ in range(200):
        if os.path.exists(socket) and os.path.exists(pid_file):
            break
        time.sleep(0.05)
    environment = dict(os.environ, CUPS_SERVER=socket)
    subprocess.run([LPADMIN, "-p", "qvjobs", "-E", "-v", "qvjobs:" + folder + "/out",
                    "-P", folder + "/queue.ppd"], env=environment, capture_output=True)
    listed = subprocess.run([LPSTAT, "-p", "qvjobs"], env=environment, capture_output=True)
    with open(pid_file) as handle:
        pid = handle.read().strip()
    if b"qvjobs" not in listed.stdout:
        subprocess.run(["kill", pid])
        sys.exit("prepare: the private print server did not start its queue")
    write("queue.txt", "%s\n%s\n%s\n" % (socket, folder + "/out", pid))


main()
