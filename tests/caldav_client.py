#!/usr/bin/python3
# A second client of a calendar, on python3-caldav: what another device does.
#   caldav_client.py CALENDAR_URL USER PASSWORD list
#       one line per event, sorted: "YYYY-MM-DD HH:MM SUMMARY" ("YYYY-MM-DD SUMMARY" all day)
#   ... add UID START SUMMARY [ICS_LINES]   START as 20240105T090000 or 20240105
#   ... delete SUMMARY                        every event of that summary
#   ... rename OLD NEW                        every event of summary OLD
#   ... token                                 the calendar's sync token now
#   ... put NAME UID START SUMMARY            a new event at NAME inside the calendar, whatever its UID
import sys

import caldav
import icalendar

url, user, password, command = sys.argv[1:5]
args = sys.argv[5:]
client = caldav.DAVClient(url=url, username=user, password=password)
calendar = caldav.Calendar(client=client, url=url)


def vevents(event):
    return [c for c in icalendar.Calendar.from_ical(event.data).walk("VEVENT")]


if command == "list":
    lines = []
    for event in calendar.events():
        for vevent in vevents(event):
            start = vevent.decoded("DTSTART")
            when = start.strftime("%Y-%m-%d %H:%M") if hasattr(start, "hour") else start.strftime("%Y-%m-%d")
            lines.append("%s %s" % (when, vevent.get("SUMMARY", "")))
    print("\n".join(sorted(lines)))
elif command == "add":
    uid, start, summary = args[:3]
    extra = args[3] if len(args) > 3 else ""
    dtstart = "DTSTART;VALUE=DATE:" + start if "T" not in start else "DTSTART:" + start
    calendar.save_event("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//second//client//EN\r\nBEGIN:VEVENT\r\n"
                        "UID:%s\r\nDTSTAMP:20240101T000000Z\r\n%s\r\nSUMMARY:%s\r\n%sEND:VEVENT\r\nEND:VCALENDAR\r\n"
                        % (uid, dtstart, summary, extra.replace("\\n", "\r\n")))
elif command == "delete":
    for event in calendar.events():
        if any(str(v.get("SUMMARY", "")) == args[0] for v in vevents(event)):
            event.delete()
elif command == "rename":
    for event in calendar.events():
        parsed = icalendar.Calendar.from_ical(event.data)
        changed = False
        for vevent in parsed.walk("VEVENT"):
            if str(vevent.get("SUMMARY", "")) == args[0]:
                vevent["SUMMARY"] = args[1]
                changed = True
        if changed:
            event.data = parsed.to_ical().decode()
            event.save()
elif command == "token":
    import re
    import requests
    answer = requests.request("REPORT", url, auth=(user, password), headers={"Depth": "0", "Content-Type": "application/xml"},
                              data='<d:sync-collection xmlns:d="DAV:"><d:sync-token/><d:sync-level>1</d:sync-level>'
                                   '<d:prop><d:getetag/></d:prop></d:sync-collection>')
    print(re.findall(r"sync-token>([^<]*)<", answer.text)[-1])
elif command == "put":
    import requests
    name, uid, start = args[:3]
    dtstart = "DTSTART;VALUE=DATE:" + start if "T" not in start else "DTSTART:" + start
    answer = requests.put(url.rstrip("/") + "/" + name, auth=(user, password),
                          headers={"Content-Type": "text/calendar; charset=utf-8", "If-None-Match": "*"},
                          data=("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//second//client//EN\r\nBEGIN:VEVENT\r\n"
                                "UID:%s\r\nDTSTAMP:20240101T000000Z\r\n%s\r\nSUMMARY:%s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
                                % (uid, dtstart, args[3])).encode())
    sys.exit(0 if answer.status_code in (200, 201, 204) else 1)
else:
    sys.exit("unknown command " + command)
