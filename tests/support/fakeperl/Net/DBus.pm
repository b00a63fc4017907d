# A stand-in for Net::DBus: Notify appends the record the python fakes
# write ((name 0x1f value 0x1e)* 0x1d) to $FAKE_TK_LOG.
package Net::DBus;
sub session { return bless {}, 'Net::DBus'; }
sub get_service { return bless {}, 'Net::DBus::FakeService'; }
package Net::DBus::FakeService;
sub get_object { return bless {}, 'Net::DBus::FakeObject'; }
package Net::DBus::FakeObject;
sub Notify {
    my ($self, $app, $id, $icon, $summary, $body) = @_;
    open(my $f, '>>:raw', $ENV{FAKE_TK_LOG}) or die;
    print $f "_call\x1fNotify\x1ebody\x1f$body\x1eicon\x1f$icon\x1esummary\x1f$summary\x1e\x1d";
    close($f);
    return 1;
}
1;
