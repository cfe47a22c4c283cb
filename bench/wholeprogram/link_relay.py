#!/usr/bin/python3
"""A link between a listener and a server, as a program of its own: relays a loopback port to
another and delays each chunk by a set time in each direction, paced to a set rate, as a real
link does (this kernel has no netem). A process of its own, so that its timers do not wait on
the bench's own listening.

    link_relay.py LISTEN_PORT UPSTREAM_PORT

Says "ready PORT" once it listens; reads lines on stdin, each answered with "done":
    link DELAY_MS KBIT_S   from now on, DELAY_MS each way and KBIT_S kbit/s (0: unpaced)
    reset                  ends every connection under way with a reset (RST)
    stall MS               delivers nothing either way for MS; what comes meanwhile waits
Ends when stdin closes, or after an hour. Loopback only.

The connect itself is not delayed (the listener's handshake costs no round trip here), nor is
the server's sending slowed by the link: it goes into the link's queue at once."""
import asyncio
import socket
import struct
import sys
import threading

SEGMENT = 1448  # bytes: what one packet of an Ethernet link carries
LIFETIME_S = 3600


class Link:
    def __init__(self):
        self.delay = 0.0  # seconds each way
        self.rate = 0.0  # bytes per second; 0: unpaced
        self.stalled_until = 0.0
        self.connections = set()


class Direction:
    """One way of one connection: what was read, each segment stamped with when it arrives at
    the far end."""

    def __init__(self, link, writer):
        self.link = link
        self.writer = writer
        self.queue = asyncio.Queue()
        self.free_at = 0.0  # when the link has sent what it holds

    def put(self, data, at):
        for i in range(0, len(data), SEGMENT):
            segment = data[i:i + SEGMENT]
            start = max(at, self.free_at)
            self.free_at = start + (len(segment) / self.link.rate if self.link.rate else 0)
            self.queue.put_nowait((self.free_at + self.link.delay, segment))

    def end(self, at):
        self.queue.put_nowait((max(at, self.free_at) + self.link.delay, None))

    async def deliver(self):
        loop = asyncio.get_running_loop()
        while True:
            due, segment = await self.queue.get()
            while (wait := max(due, self.link.stalled_until) - loop.time()) > 0:
                await asyncio.sleep(wait)
            if segment is None:
                self.writer.write_eof()
                return
            self.writer.write(segment)
            await self.writer.drain()


async def pump(reader, direction):
    loop = asyncio.get_running_loop()
    while data := await reader.read(65536):
        direction.put(data, loop.time())
    direction.end(loop.time())


def reset(writer):
    sock = writer.get_extra_info("socket")
    if sock is not None:
        # A zero linger time makes the kernel send RST instead of FIN.
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    writer.transport.abort()


async def relay(link, upstream_port, client_reader, client_writer):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", upstream_port)
    except OSError:
        client_writer.close()
        return
    ends = (client_writer, server_writer)
    link.connections.add(ends)
    to_server, to_client = Direction(link, server_writer), Direction(link, client_writer)
    tasks = [asyncio.create_task(t) for t in (pump(client_reader, to_server),
                                              pump(server_reader, to_client),
                                              to_server.deliver(), to_client.deliver())]
    try:
        # Over once both ways have delivered their end, or at the first failure either way.
        done, _ = await asyncio.wait(tasks, return_when=asyncio.FIRST_EXCEPTION)
        if any(t.exception() for t in done):
            raise ConnectionError
    except (ConnectionError, OSError):
        pass
    finally:
        for t in tasks:
            t.cancel()
        link.connections.discard(ends)
        for writer in ends:
            writer.transport.abort()


def command(link, line):
    loop_time = asyncio.get_running_loop().time()
    words = line.split()
    if words[:1] == ["link"] and len(words) == 3:
        link.delay = int(words[1]) / 1000
        link.rate = int(words[2]) * 1000 / 8
    elif words == ["reset"]:
        for ends in list(link.connections):
            for writer in ends:
                reset(writer)
        link.connections.clear()
    elif words[:1] == ["stall"] and len(words) == 2:
        link.stalled_until = loop_time + int(words[1]) / 1000
    else:
        return
    print("done", flush=True)


async def main(listen_port, upstream_port):
    link = Link()
    loop = asyncio.get_running_loop()
    ended = loop.create_future()

    def read_commands():
        for line in sys.stdin:
            loop.call_soon_threadsafe(command, link, line)
        loop.call_soon_threadsafe(lambda: ended.done() or ended.set_result(None))

    server = await asyncio.start_server(
        lambda r, w: relay(link, upstream_port, r, w), "127.0.0.1", listen_port,
        reuse_address=True)
    threading.Thread(target=read_commands, daemon=True).start()
    print(f"ready {server.sockets[0].getsockname()[1]}", flush=True)
    try:
        await asyncio.wait_for(ended, LIFETIME_S)
    except asyncio.TimeoutError:
        pass
    server.close()


if __name__ == "__main__":
    asyncio.run(main(int(sys.argv[1]), int(sys.argv[2])))
